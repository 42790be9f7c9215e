#pragma once

#include <QMap>
#include <QString>

// What a message carries: the 44 minor types and their wire words. The table is built once,
// safely from any thread, and is read-only afterwards.
namespace MessageMinorType {
enum Type {
    None = 0,
    Text = 1,
    Sticker = 2,
    File = 3,
    Location = 4,
    Poll = 5,
    Seen = 6,
    UserProfileChange = 7,
    UserActivationChange = 8,
    ChannelStateChange = 9,
    ChannelChangeMetadata = 10,
    ChannelMembershipRemove = 11,
    ChannelMembershipAdd = 12,
    ChannelMembershipChangeRole = 13,
    ChannelMessageRemoved = 14,
    ChannelBulkMessageRemoved = 15,
    ChannelRemoved = 16,
    ChannelRaiseMessage = 17,
    GroupInvitation = 18,
    GroupLeave = 19,
    GroupRemove = 20,
    GroupJoin = 21,
    GroupJoinByLink = 22,
    GroupChangeRole = 23,
    GroupChangeMetadata = 24,
    GroupCreated = 25,
    UpdateConversationMuteStatus = 26,
    EditMessage = 27,
    ChannelMessageEdited = 28,
    SelfSeen = 29,
    MessageDeleted = 30,
    DraftMessage = 31,
    UpdateConversationPinStatus = 32,
    ConversationDeleted = 33,
    Call = 34,
    CallRequest = 35,
    MissedCall = 36,
    Privacy = 37,
    Start = 38,
    Stop = 39,
    Information = 40,
    ConversationCleared = 41,
    BotChangeMetadata = 42,
    RmForwardTag = 43,
    ChangeConvPinnedMsg = 44,
};
} // namespace MessageMinorType

// The word of a minor type ("TEXT" for 1 ... "CHANGE_CONV_PINNED_MSG" for 44); empty outside 1 to 44.
QString messageMinorTypeName(int type);
// The minor type whose word equals `name` exactly, with case; 0 when none does.
int messageMinorTypeFromName(const QString &name);
// The whole value-to-word table (a shared copy).
QMap<int, QString> messageMinorTypeTable();
