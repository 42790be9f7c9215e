#pragma once

#include <QString>

// The small enumerations that classify every message, and their word converters. None of
// the values travels as a number: each converter turns a value into its fixed word and
// back, and unknown input gives the converter's default instead of failing.

namespace MessageMajorType {
enum Type {
    None = 0,
    SimpleChat = 1,
    GroupChat = 2,
    ChannelChat = 3,
    ChannelChatReply = 4,
    ChannelDirect = 5,
    ControlMessage = 6,
    Bot = 7,
};
} // namespace MessageMajorType

namespace MessageState {
enum State {
    None = 0,
    NotSent = 1,
    Sent = 2,
    Seen = 3,
    Failedsend = 4,
};
} // namespace MessageState

namespace MessageCondition {
enum Type {
    Publish = 0,
    Draft = 1,
    Deleted = 2,
    Edited = 3,
    Normal = 4,
};
} // namespace MessageCondition

namespace MessageFileType {
enum Type {
    None = 0,
    Image = 1,
    Video = 2,
    Gif = 3,
    PushToTalk = 4,
    Other = 5,
};
} // namespace MessageFileType

// "SIMPLE_CHAT" ... "BOT"; empty for 0 and unknown values.
QString messageMajorTypeName(int type);
// 0 for an unknown word.
int messageMajorTypeFromName(const QString &name);

// "notSent", "sent", "seen", "failedsend"; empty for 0 and unknown values.
QString messageStateName(int state);
// Also reads "delivered" as sent; 0 for an unknown word.
int messageStateFromName(const QString &name);
// The digit form kept by conversations and archives: 2 gives "1", 3 "3", 4 "4", else "0".
QString messageStateDigit(int state);
// "1" and "2" give sent, "3" seen, "4" failedsend, anything else (including "0") gives 0.
int messageStateFromDigit(const QString &digit);

// "PUBLISH" ... "NORMAL"; "NORMAL" for an unknown value.
QString messageConditionName(int condition);
// NORMAL (4) for an unknown word.
int messageConditionFromName(const QString &name);

// "FILE_TYPE_IMAGE" ... "FILE_TYPE_OTHER"; empty for 0 and unknown values.
QString messageFileTypeName(int type);
// 0 for an unknown word.
int messageFileTypeFromName(const QString &name);
