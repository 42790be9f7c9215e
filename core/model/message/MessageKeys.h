#pragma once

#include <QString>

// The JSON keys of the message envelope, of its stored-only state and the keys that the
// content parts and control records share. Literal strings: copying one costs nothing.
// Dynamically initialised, so they are not for use in other static initialisers.
namespace MessageKeys {

// Envelope
inline const QString kFrom = QStringLiteral("FROM");
inline const QString kChannelId = QStringLiteral("CHANNEL_ID");
inline const QString kMessageBody = QStringLiteral("MESSAGE_BODY");
inline const QString kMessageId = QStringLiteral("MESSAGE_ID");
inline const QString kMessageUsername = QStringLiteral("MESSAGE_USERNAME");
inline const QString kUserId = QStringLiteral("USER_ID");
inline const QString kMinorType = QStringLiteral("MINOR_TYPE");
inline const QString kMajorType = QStringLiteral("MAJOR_TYPE");
inline const QString kSendTimeInGmt = QStringLiteral("SEND_TIME_IN_GMT");
inline const QString kReplyOnMessageId = QStringLiteral("REPLY_ON_MESSAGE_ID");
inline const QString kReplyOnThreadId = QStringLiteral("REPLY_ON_THREAD_ID");

// Stored form only: never sent, never taken from a peer.
inline const QString kLocalLikes = QStringLiteral("_likes");
inline const QString kLocalViews = QStringLiteral("_views");
inline const QString kLocalLiked = QStringLiteral("_liked");
inline const QString kLocalState = QStringLiteral("_state");
inline const QString kLocalCondition = QStringLiteral("_condition");
inline const QString kLocalControlConversationType = QStringLiteral("_cnv_type_controlmsg");
// The length a received body had before it was cut to the longest a message holds.
inline const QString kLocalCutBodyLength = QStringLiteral("_cut_body_length");
// A group notice's members by user id, with the names the member list had for them when
// the notice was taken: what its text is drawn from, besides its own fields.
inline const QString kLocalMemberNames = QStringLiteral("_member_names");
// When the text of an edited message was last edited, by the server-corrected clock.
inline const QString kLocalEditTime = QStringLiteral("_edit_time");
// Older stored records; read, never written.
inline const QString kLocalEdited = QStringLiteral("_edited");
inline const QString kLocalGroupControl = QStringLiteral("_group_controlmsg");
inline const QString kFileLocalPath = QStringLiteral("FILE_LOCAL_PATH");
// Local keys all begin with this character.
inline constexpr QChar kLocalKeyPrefix = QLatin1Char('_');

// Shared by the control records and content parts
inline const QString kConversationId = QStringLiteral("CONVERSATION_ID");
inline const QString kConversationType = QStringLiteral("CONVERSATION_TYPE");
inline const QString kClearTimestamp = QStringLiteral("CLEAR_TIMESTAMP");
inline const QString kDraftMessage = QStringLiteral("DRAFT_MESSAGE");
inline const QString kDraftReplyMessageId = QStringLiteral("DRAFT_REPLY_MESSAGE_ID");
inline const QString kUpdateTimestamp = QStringLiteral("UPDATE_TIMESTAMP");
inline const QString kForce = QStringLiteral("FORCE");
inline const QString kForwardUserId = QStringLiteral("FORWARD_USER_ID");
inline const QString kForwardMessageId = QStringLiteral("FORWARD_MESSAGE_ID");
inline const QString kForwardGroupType = QStringLiteral("FORWARD_GROUP_TYPE");
inline const QString kMessageIds = QStringLiteral("MESSAGE_IDS");
inline const QString kDeleteInReceiver = QStringLiteral("DELETE_IN_RECEIVER");
inline const QString kDeleteTimestamp = QStringLiteral("DELETE_TIMESTAMP");
inline const QString kPinStatus = QStringLiteral("PIN_STATUS");
inline const QString kSecondaryUserId = QStringLiteral("SECONDARY_USER_ID");
inline const QString kUserRole = QStringLiteral("USER_ROLE");
inline const QString kKeyboardData = QStringLiteral("KEYBOARD_DATA");
inline const QString kText = QStringLiteral("TEXT");
inline const QString kNewRole = QStringLiteral("NEW_ROLE");
inline const QString kOldRole = QStringLiteral("OLD_ROLE");
inline const QString kBotId = QStringLiteral("BOT_ID");
inline const QString kCnvId = QStringLiteral("CNV_ID");
inline const QString kMsgId = QStringLiteral("MSG_ID");
inline const QString kLocalChatId = QStringLiteral("_chatId");

} // namespace MessageKeys
