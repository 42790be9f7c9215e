#pragma once

#include <QString>

// The kind of a conversation, with its wire words ("CONVERSATION_TYPE", "FORWARD_GROUP_TYPE",
// the control conversation type of stored messages) and its mapping to message major types.
namespace ConversationType {
enum Type {
    None = 0,
    User = 1,
    Group = 2,
    Channel = 3,
    Bot = 4,
};
} // namespace ConversationType

// "USER", "GROUP", "CHANNEL", "BOT"; empty for any other value.
QString conversationTypeToString(int type);
// The type whose word equals `word` exactly, with case; 0 for any other text.
int conversationTypeFromString(const QString &word);
// The message major type of a conversation's messages; 0 for any other value.
int toRequestType(int conversationType);
// The conversation type of a major type; channel replies, direct and control messages give 0.
int toConversationType(int majorType);
