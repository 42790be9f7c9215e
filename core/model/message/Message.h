#pragma once

#include "runtime/AbstractDBJsonable.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ChannelBulkMessageRemovedMessage;
class ChannelChangeMetadataMessage;
class ChannelMembershipAddMessage;
class ChannelMembershipChangeRoleMessage;
class ChannelMembershipRemoveMessage;
class ConversationMuteStatusUpdate;
class DraftMessage;
class FileMessage;
class GroupJoinByLinkMessage;
class GroupLeaveMessage;
class GroupRemoveMessage;
class GroupMetaDataChangedMessage;
class LocationMessage;
class MessageDeletedMessage;
class MessageStickerInfo;
class PollData;
class SeenMessage;
class SelfSeenMessage;
class UpdateConvPinStatusMessage;

// The envelope of every chat event: text, sticker, file, location, poll and every control
// message, in one-to-one chats, groups, channels and bot chats. The typed members hold
// the envelope; content parts, control records and any other key ride in the payload
// object at the top level of the message's JSON. Local state (likes, views, condition,
// delivery state, control conversation type, the downloaded file's path) lives only in
// the stored form: a message read from the wire or an archive never takes it from a peer.
// A plain value, copied between threads.
class Message : public AbstractDBJsonable
{
public:
    Message();
    // A new text message stamped with the server-corrected now; the id is left empty.
    Message(int majorType, const QString &userId, const QString &chatId, const QString &text);
    // A new poll message stamped with the server-corrected now: "POLL_ID" and the poll as
    // indented JSON text under "POLL_DATA"; user name and id are left empty
    // (MessageContent.cpp).
    Message(int majorType, const QString &userId, const QString &chatId, const PollData &poll);
    Message(const Message &other);
    Message &operator=(const Message &other);
    ~Message() override;

    void clear() override;
    // Empty exactly when the major type is 0.
    bool isEmpty() const override;

    // The wire form: the stored form without its stored-only keys.
    QJsonObject toJson() const override;
    // Reads the wire form; false (message untouched) without both type keys, else false
    // when the major type is unknown. Local keys in `json` are dropped.
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override;
    bool fromDBJson(const QJsonObject &json) override;
    // Types, send time, reply ids and the payload, without body, ids, users or chat id. A
    // payload key overrides the type or time of the same name; the reply ids follow the members.
    QJsonObject toMetaJson() const;

    // One compact item of a one-to-one (with its "MS" state) or group archive page. The
    // message is not cleared first; false at the first missing short key.
    bool readArchiveItem(const QJsonObject &item, const QString &chatId);
    bool readGroupArchiveItem(const QJsonObject &item, const QString &chatId);

    // Makes, sets and returns a new id from the current types and chat id: the
    // server-corrected milliseconds, five hex digits of the own name's SHA-1, five of the
    // chat id's for a group message, and four random letters or digits.
    QString generateMessageId();

    // The same as assignment; always true.
    bool copyFrom(const Message &other);
    // Takes over the local state (views, likes, liked, state, condition, control
    // conversation type) of a stored copy of this message.
    void copyDBFields(const Message &other);

    // Equal exactly when the message ids are equal.
    bool operator==(const Message &other) const { return m_messageId == other.m_messageId; }
    bool operator!=(const Message &other) const { return !(*this == other); }

    QString from() const { return m_from; }
    void setFrom(const QString &chatId) { m_from = chatId; }
    void setFrom(const QJsonObject &json);
    // The longest body a message holds, in UTF-16 code units: the composer sends a longer
    // text as several messages (MessageBreaker), and a longer body read from a peer, an
    // archive page or the store is cut to this length.
    static constexpr int kMaxBodyLength = 4096;

    QString messageBody() const { return m_messageBody; }
    // A body of this client's own: kept as it is, and whole.
    void setMessageBody(const QString &body)
    {
        m_messageBody = body;
        m_cutBodyLength = 0;
    }
    // A body from outside (a peer, a page, an edit, the store): past kMaxBodyLength it is
    // cut there, never between the halves of a surrogate pair, and its length before the
    // cut is kept.
    void setReceivedBody(const QString &body);
    void setMessageBody(const QJsonObject &json);
    // The length the body had before it was cut; 0 for a whole body. Kept in the stored
    // form only.
    int cutBodyLength() const { return m_cutBodyLength; }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &id) { m_messageId = id; }
    void setMessageId(const QJsonObject &json);
    QString messageUsername() const { return m_messageUsername; }
    void setMessageUsername(const QString &name) { m_messageUsername = name; }
    void setMessageUsername(const QJsonObject &json);
    QString userId() const { return m_userId; }
    void setUserId(const QString &id) { m_userId = id; }
    void setUserId(const QJsonObject &json);
    int minorType() const { return m_minorType; }
    void setMinorType(int type) { m_minorType = type; }
    void setMinorType(const QJsonObject &json);
    int majorType() const { return m_majorType; }
    void setMajorType(int type) { m_majorType = type; }
    void setMajorType(const QJsonObject &json);
    qint64 sendTimeInGmt() const { return m_sendTimeInGmt; }
    void setSendTimeInGmt(qint64 time) { m_sendTimeInGmt = time; }
    void setSendTimeInGmt(const QJsonObject &json);
    void setSendTimeToNow();
    QString replyOnMessageId() const { return m_replyOnMessageId; }
    void setReplyOnMessageId(const QString &id) { m_replyOnMessageId = id; }
    void setReplyOnMessageId(const QJsonObject &json);
    QString replyOnThreadId() const { return m_replyOnThreadId; }
    void setReplyOnThreadId(const QString &id) { m_replyOnThreadId = id; }
    void setReplyOnThreadId(const QJsonObject &json);

    QJsonObject jsonObject() const { return m_jsonObject; }
    void setJsonObject(const QJsonObject &json) { m_jsonObject = json; }
    void insertJsonValue(const QString &key, const QJsonValue &value);
    // Inserts every key of `json`, overwriting keys of the same name.
    void mergeJsonObject(const QJsonObject &json);

    int likes() const { return m_likes; }
    void setLikes(int likes) { m_likes = likes; }
    int views() const { return m_views; }
    void setViews(int views) { m_views = views; }
    bool liked() const { return m_liked; }
    void setLiked(bool liked) { m_liked = liked; }
    int condition() const { return m_condition; }
    void setCondition(int condition) { m_condition = condition; }
    // When its text was last edited (milliseconds, server-corrected); 0 when unknown. Kept
    // in the stored form only: an archive entry's own edit time is read into it.
    qint64 editTime() const;
    void setEditTime(qint64 time);
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    int controlMessageConversationType() const { return m_controlMessageConversationType; }
    void setControlMessageConversationType(int type) { m_controlMessageConversationType = type; }

    bool hasTypes() const;
    bool isControlMessage() const;
    // A line of the chat about the conversation rather than a message of it: a control
    // message, or the notice a channel's edit leaves as a post.
    bool isNotice() const;
    bool isCall() const;
    bool isShownInChat() const;
    // The kind of conversation whose chat shows this control record: a channel's notices
    // show in a channel, a group's in a group, a call record in a one-to-one chat. None for
    // a record that shows in no chat, and for any message that is no control record.
    int noticeConversationType() const;
    bool isGroupMessage() const;
    // The sender is the signed-in user.
    bool isMine() const;
    // The chat is the signed-in user's own name.
    bool isToSelf() const;
    bool isReply() const;
    bool isGroupControlMessage() const;
    bool isBotControlMessage() const;

    QString minorTypeName() const;
    QString majorTypeName() const;

    // The key that carries the chat id for a major type ("FROM" or "CHANNEL_ID"), or the
    // empty string when that major type has none.
    static QString chatIdKey(int majorType);
    // The envelope keys that the readers take out of the payload (chat-id key aside).
    static const QStringList &envelopeKeys();
    static bool hasTypeKeys(const QJsonObject &json);
    static void removeEnvelopeKeys(QJsonObject &json, int majorType);
    // Removes the stored-only state keys and the downloaded file's path.
    static void removeDBOnlyKeys(QJsonObject &json);
    // Removes every key only the stored form may hold: the file path and all "_" keys.
    static void removeLocalKeys(QJsonObject &json);

    // ---- Content access (MessageContent.cpp) ----
    // Fillers: each turns a control record into a control message (major type 6 and the
    // record's minor type) with the record's keys in the payload. Those that clear first
    // leave nothing of the message behind; the others change only what they name.
    // Cleared first, no id (the messaging layer gives one); chat id the record's
    // conversation or channel, user id the own name.
    void setContent(const MessageDeletedMessage &deleted);
    void setContent(const ChannelBulkMessageRemovedMessage &removed);
    // Cleared first, no id; addressed to the own name (the user's other devices).
    void setContent(const DraftMessage &draft);
    void setContent(const UpdateConvPinStatusMessage &pin);
    // Cleared first, a new id. Addressed to `chatId`, sent as the record's user.
    void setContent(const QString &chatId, const ChannelMembershipAddMessage &added);
    void setContent(const QString &chatId, const ChannelMembershipRemoveMessage &removed);
    // Cleared first, a new id; addressed to the member, sent as the own name.
    void setContent(const ChannelMembershipChangeRoleMessage &changed);
    // Cleared first, a new id; addressed to the channel, sent as the record's user.
    void setContent(const ChannelChangeMetadataMessage &changed);
    // To the receipt's chat (also the user name), from the own name, stamped now, a new id.
    void setContent(const SeenMessage &seen);
    // To the own name, no id, empty body.
    void setContent(const SelfSeenMessage &selfSeen);
    // To the own name; id, body and user id as they were.
    void setContent(const ConversationMuteStatusUpdate &mute);
    // To the group, marked as a group control message; id, body and user id as they were.
    void setContent(const GroupJoinByLinkMessage &joined);
    void setContent(const GroupMetaDataChangedMessage &changed);
    void setContent(const GroupLeaveMessage &left);
    void setContent(const GroupRemoveMessage &removed);

    // A sticker message from the own name into `chatId`, stamped now, with a new id and an
    // empty body; not cleared first.
    void setContent(const QString &chatId, int majorType, const MessageStickerInfo &sticker);

    // Merges the file part's stored form (local path included) into the payload.
    void setFileInfo(const FileMessage &file);

    // Makes this message a new outgoing forward of `source` into `chatId`: copies it,
    // names its origin (unless it is a forward already, whose first origin stays) and
    // resets the local state. False for a source that cannot be forwarded (channel
    // replies and direct messages, control messages, no origin user); the half-made
    // message is then dropped by the caller.
    bool prepareForward(const QString &chatId, int majorType, const Message &source);
    // Makes this message the edit notice of `source`: a copy with no id, an empty body,
    // the EDIT_MESSAGE types and the edit record (new text, now, the source's id).
    void prepareEdit(const Message &source, const QString &newText);

    // The text a bubble shows: a bot's "TEXT", nothing for a poll, else the body.
    QString botText() const;
    bool hasKeyboardData() const;
    // "KEYBOARD_DATA" as UTF-8 bytes; empty when absent.
    QByteArray keyboardData() const;
    QString forwardMessageId() const;
    QString forwardUserId() const;
    // The `ConversationType::Type` of "FORWARD_GROUP_TYPE"; 0 when absent or unknown.
    int forwardGroupType() const;
    // A forward group type and both forward ids are set.
    bool isForwarded() const;
    void setForwardMessageId(const QString &id);
    void setForwardUserId(const QString &id);
    void setForwardGroupType(int type);
    // The position of a LOCATION message; empty for any other minor type.
    LocationMessage location() const;
    // "BOT_ID" of a BOT_CHANGE_METADATA message; empty for any other minor type.
    QString changedBotId() const;
    // The chat whose history a MESSAGE_DELETED notice concerns, as the chat and group
    // managers key them; empty for other messages and other conversation types.
    QString getManagersChatIdForDeletedMessage() const;
    // A SELF_SEEN probe naming the user's own one-to-one conversation: the messaging
    // layer's clock calibration, not a read report.
    bool isTimeSyncMessage() const;
    // Stamps a time-sync probe with the local clock (no server offset); false, and the
    // message unchanged, for any other message.
    bool refreshTimeSyncStamp();
    // ---- end of content access ----

protected:
    void writeFieldsToJson(QJsonObject &json) const;
    void writeDBFieldsToJson(QJsonObject &json) const;

private:
    // `fromJson`, or with `stored` the stored form's reading of envelope and payload.
    bool readEnvelopeAndPayload(const QJsonObject &json, bool stored);
    // The payload is `json` without the envelope keys (the current major type's chat-id key
    // included) and without local keys; `stored` keeps the local keys that are not state
    // members, the file path as text.
    void takePayload(const QJsonObject &json, bool stored);
    // The "M" part shared by both archive readers.
    bool readArchiveEnvelope(const QJsonObject &item, const QString &chatId);
    // The "I", "B" and "S" parts, in that order.
    bool readArchiveIdBodyCondition(const QJsonObject &item);
    void writeTypesAndTime(QJsonObject &json) const;
    // Written when set, removed when empty.
    void writeReplyIds(QJsonObject &json) const;

    QString m_from;
    QString m_messageBody;
    QString m_messageId;
    QString m_messageUsername;
    QString m_userId;
    int m_minorType = 0;
    int m_majorType = 0;
    qint64 m_sendTimeInGmt = 0;
    QString m_replyOnMessageId;
    QString m_replyOnThreadId;
    QJsonObject m_jsonObject;
    int m_likes = 0;
    int m_views = 0;
    bool m_liked = false;
    int m_condition = 4;
    int m_state = 0;
    int m_controlMessageConversationType = 0;
    int m_cutBodyLength = 0;
};

Q_DECLARE_METATYPE(Message)
