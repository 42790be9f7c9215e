#pragma once

#include "model/message/Message.h"
#include "runtime/AbstractDBJsonable.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

class BotData;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class Contact;
class ConversationClearedMessage;
class ConversationMuteStatusUpdate;
class DraftMessage;
class GroupInfo;
class MessageDeletedMessage;
class SeenMessage;
class SelfSeenMessage;
class UpdateConvPinStatusMessage;

// One entry of the conversation list: a one-to-one chat, a group, a channel or a bot
// chat, with its draft, its last message, read state, mute and pin flags and unread
// count. Carries the rules by which incoming events change it; each rule returns whether
// the record changed. A value type: the conversation store changes records on the core
// thread and the interface receives copies. Times are server-corrected milliseconds.
class Conversation : public AbstractDBJsonable
{
public:
    Conversation();
    Conversation(const Conversation &other);
    Conversation &operator=(const Conversation &other);
    ~Conversation() override;

    // Resets every member except the last message's condition and the last update time.
    void clear() override;
    // Empty when the id is empty or the type is none.
    bool isEmpty() const override;

    // The wire and the stored form are one object: every key as text, "LastMessage" as
    // the message's wire object, "Id" of a one-to-one chat or a group completed with "@"
    // and the current chat or group-room domain.
    QJsonObject toJson() const override;
    QJsonObject toDBJson() const override;
    // The web API's form: "LastMessage" is a condition word or the last message as
    // message stanza text; a missing "UnreadCount" reads as -1 (the server sent no
    // count). Not cleared first. True when id and type are set.
    bool fromJson(const QJsonObject &json) override;
    // The stored form: "LastMessage" is the message's object and "LastMessageCondition"
    // is read on its own (DELETED when absent).
    bool fromDBJson(const QJsonObject &json) override;

    // Fresh records for an entity; each starts from a cleared record.
    void setGroupInfo(const GroupInfo &group);
    void setChannelInfo(const ChannelInfo &channel);
    void setBotData(const BotData &bot);
    // An empty message (major type 0) gives no last message.
    void setContactAndMessage(const Contact &contact, const Message &message);
    // A conversation the store did not have: nothing read, seen and updated now.
    void initNew();

    // Both take over only from a record of the same type and id.
    void mergeSettings(const Conversation &other);
    void mergeLastMessage(const Conversation &other);
    // The device's last message of the chat, when it is newer than this record's (or the
    // same one, which the device holds with the names it drew it with): a list record that
    // has not caught up, or keeps no notices, leaves the row at the chat's last entry. Not
    // past this record's clear. True when the device's was taken.
    bool keepNewerLastMessage(const Conversation &device);

    void setDraft(const DraftMessage &draft);
    // Empties the draft as of now.
    void clearDraft();
    DraftMessage toDraftMessage() const;
    // Applies a draft of this conversation that is newer than the current one.
    bool applyDraftMessage(const DraftMessage &draft);
    bool hasDraft() const;

    // Event rules: the store has picked the record by the event's conversation.
    // A message that arrives, is sent or changes state; sets `unreadIncreased` when it
    // raised the unread count, which `keepUnread` (an archive page's message) prevents. A
    // message as old as the last one is the newer unless it comes with `keepUnread`.
    bool processForLastMessage(const Message &message, bool *unreadIncreased, bool keepUnread);
    bool applySeen(const SeenMessage &seen);
    bool applySelfSeen(const SelfSeenMessage &selfSeen);
    bool markAsSeen();
    bool markAsRead();
    // An EDIT_MESSAGE control message of this chat; applied only when its sender wrote
    // the last message.
    bool applyEdit(const Message &edit);
    // A channel post as its edit left it (the channel's store applied the edit): the last
    // message takes its new text when it is that post.
    bool applyEditedPost(const Message &post);
    // A deletion of messages of this conversation, `deletedMessages` as they were stored:
    // the unread among them leave the count, and a deleted last message gives way to
    // `newestLeft`, the newest message the conversation still shows (none when empty).
    bool applyDelete(const MessageDeletedMessage &deleted, const QList<Message> &deletedMessages,
                     const Message &newestLeft);
    bool applyChannelBulkRemove(const ChannelBulkMessageRemovedMessage &removed, const QList<Message> &removedPosts,
                                const Message &newestLeft, qint64 time);
    // A message of this conversation that the unread count holds: somebody else's, shown,
    // and not marked read in its history.
    bool countsAsUnread(const Message &message) const;
    bool applyCleared(const ConversationClearedMessage &cleared);
    bool applyMuteStatus(const ConversationMuteStatusUpdate &mute);
    bool applyPinStatus(const UpdateConvPinStatusMessage &pin);
    // No last message: state and condition MESSAGE_DELETED.
    void resetLastMessage();

    // The time the list is ordered by: the later of the last message and the draft.
    qint64 sortTime() const;
    // Sets lastSeen unless `time` is before it.
    void updateLastSeen(qint64 time);
    // Sets lastUpdate when `time` is after it.
    void updateLastUpdate(qint64 time);
    void increaseUnreadCount() { ++m_unreadCount; }
    // Lowers a positive count by one; returns the new count.
    int decreaseUnreadCount();
    void resetUnreadCount() { m_unreadCount = 0; }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    // A `ConversationType::Type` value.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString typeName() const;
    bool isUser() const;
    bool isGroup() const;
    bool isChannel() const;
    bool isBot() const;
    // A one-to-one conversation under the user's own id: the personal cloud, the notes the
    // user writes to themself.
    bool isWithOwnAccount() const;
    // An entry under the user's own id whose newest message is none a chat shows: what the
    // account's own control traffic (its clock probe, say) may have a server list, no notes.
    bool isOwnAccountTrafficOnly() const;
    // Whether `userId` is the signed-in user's own id.
    static bool isOwnAccountId(const QString &userId);

    QString draftMessage() const { return m_draftMessage; }
    void setDraftMessage(const QString &text) { m_draftMessage = text; }
    QString draftReplyMessageId() const { return m_draftReplyMessageId; }
    void setDraftReplyMessageId(const QString &id) { m_draftReplyMessageId = id; }
    qint64 draftUpdateTime() const { return m_draftUpdateTime; }
    void setDraftUpdateTime(qint64 time) { m_draftUpdateTime = time; }
    // The FORCE flag of the last draft applied; never written.
    bool draftForce() const { return m_draftForce; }
    void setDraftForce(bool force) { m_draftForce = force; }
    qint64 lastClearTime() const { return m_lastClearTime; }
    void setLastClearTime(qint64 time) { m_lastClearTime = time; }
    // A `LastMessageCondition::Type` value.
    int lastMessageCondition() const { return m_lastMessageCondition; }
    void setLastMessageCondition(int condition) { m_lastMessageCondition = condition; }
    QString lastMessageId() const { return m_lastMessageId; }
    void setLastMessageId(const QString &id) { m_lastMessageId = id; }
    // A `MessageState::State` value.
    int lastMessageState() const { return m_lastMessageState; }
    void setLastMessageState(int state) { m_lastMessageState = state; }
    Message lastMessage() const { return m_lastMessage; }
    void setLastMessage(const Message &message) { m_lastMessage = message; }
    qint64 lastMessageTime() const { return m_lastMessageTime; }
    void setLastMessageTime(qint64 time) { m_lastMessageTime = time; }
    qint64 lastSeen() const { return m_lastSeen; }
    void setLastSeen(qint64 time) { m_lastSeen = time; }
    bool mute() const { return m_mute; }
    void setMute(bool mute) { m_mute = mute; }
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned) { m_pinned = pinned; }
    // -1 right after a wire read without a count.
    int unreadCount() const { return m_unreadCount; }
    void setUnreadCount(int count) { m_unreadCount = count; }
    qint64 lastUpdate() const { return m_lastUpdate; }
    void setLastUpdate(qint64 time) { m_lastUpdate = time; }

private:
    // The steps both readers share; `stored` picks the stored form's two differences.
    bool read(const QJsonObject &json, bool stored);
    void readType(const QJsonObject &json);
    void readId(const QJsonObject &json);
    // The wire's "LastMessage": a condition word or stanza text; true when a message was
    // built from a stanza.
    bool readWireLastMessage(const QJsonObject &json);
    void readStoredLastMessage(const QJsonObject &json);
    // The id as the messaging layer addresses the chat.
    QString addressedId() const;
    bool sameConversation(const Conversation &other) const;
    // The message becomes the last message of this conversation.
    void takeLastMessage(const Message &message);
    // The deleted messages leave the unread count and the last message; true when either
    // changed.
    bool applyRemoval(const QSet<QString> &ids, const QList<Message> &removed, const Message &newestLeft);

    QString m_id;
    int m_type = 0;
    QString m_draftMessage;
    QString m_draftReplyMessageId;
    qint64 m_draftUpdateTime = 0;
    bool m_draftForce = false;
    qint64 m_lastClearTime = 0;
    int m_lastMessageCondition = 0;
    QString m_lastMessageId;
    int m_lastMessageState = 1;
    Message m_lastMessage;
    qint64 m_lastMessageTime = 0;
    qint64 m_lastSeen = 0;
    bool m_mute = false;
    bool m_pinned = false;
    int m_unreadCount = 0;
    qint64 m_lastUpdate = 0;
};

Q_DECLARE_METATYPE(Conversation)
