#pragma once

#include "conversationstore/ConversationDataControllerBase.h"
#include "conversationstore/ConversationHistory.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"

#include <QHash>
#include <QList>

// Follows the last message of every conversation: messages the user sends, messages that
// arrive, archive pages, edits, deletions, channel posts removed in bulk and cleared
// histories. The unread count changes here only with a new last message. Owned by the
// conversation data handler; core thread. Signals carry the conversation as stored and
// go out after the store and the working set are written.
class ConversationMessageController : public ConversationDataControllerBase
{
    Q_OBJECT

public:
    explicit ConversationMessageController(QObject *parent = nullptr);

    // A message of the signed-in user on its way out; anybody else's is ignored.
    void processOutgoingMessage(const Message &message);
    // The message that starts a bot, which the conversation shows as a text.
    void processBotStarted(Message message);
    // A message that arrived or changed; an archive message never raises the unread count.
    void updateLastMessage(const Message &message, bool fromArchive = false);
    // A page of history: its newest shown message may become the last message.
    void processArchiveMessages(const QList<Message> &messages);
    // Edits, deletions, bulk removals and clears; other control messages shown in chat
    // are taken as messages.
    void processControlMessage(const Message &message);
    void processChannelBulkRemoved(const ChannelBulkMessageRemovedMessage &removed, qint64 time);
    // A channel post its edit changed: the preview follows when it is the last message.
    void processEditedPost(const Message &post);
    // Asks the chat and group managers to drop the history a server's conversation says
    // was cleared; stores nothing.
    void processUpdateConvsForClearing(const QHash<QString, Conversation> &conversations);

    // Where deletions find the messages they remove and what the conversation shows after.
    void setHistory(const ConversationHistory &history) { m_history = history; }

    // The first shown message with the greatest positive send time; empty when none.
    static Message latestShownMessage(const QList<Message> &messages);

signals:
    void lastMessageChanged(Conversation conv);
    void lastMessageChangedByUser(Conversation conv);
    void lastMessageDeleted(Conversation conv);
    void unreadCountChanged(Conversation conv);
    // The conversation's stored history up to the clear time is to be removed.
    void clearMessages(ConversationClearedMessage ccm);

private:
    void processStorableControlMessage(const Message &message);
    void processEditMessage(const Message &message);
    void processChannelBulkRemovedMessage(const Message &message);
    void processMessageDeleted(const Message &message);
    void processConversationCleared(const Message &message);
    void sendConversationCleared(const ConversationClearedMessage &cleared);
    // The removed messages of the conversation, as stored, and its newest message left.
    QList<Message> storedMessages(const QString &conversationId, const QSet<QString> &ids) const;
    Message newestLeft(const QString &conversationId) const;
    // Signals a removal: the last message's change, the unread count's.
    void reportRemoval(const Conversation &before, const Conversation &after);

    ConversationHistory m_history;
};
