#include "conversationstore/ConversationMessageController.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/ServerTime.h"

#include <QJsonDocument>

ConversationMessageController::ConversationMessageController(QObject *parent)
    : ConversationDataControllerBase(parent)
{
}

void ConversationMessageController::processOutgoingMessage(const Message &message)
{
    if (!message.isMine()) {
        KLOG(Logger::Debug, QStringLiteral("message is not by user: ")
                                    + QString::fromUtf8(QJsonDocument(message.toJson()).toJson(QJsonDocument::Compact)));
        return;
    }
    bool unreadIncreased = false;
    Conversation conversation;
    if (!dataBase()->updateLastMessage(message, &unreadIncreased, &conversation, false)
        || !refresh(message.from(), conversation))
        return;
    if (message.minorType() == MessageMinorType::File && !message.isForwarded())
        emit lastMessageChanged(conversation);
    else
        emit lastMessageChangedByUser(conversation);
    if (unreadIncreased)
        emit unreadCountChanged(conversation);
}

void ConversationMessageController::processBotStarted(Message message)
{
    message.setMinorType(MessageMinorType::Text);
    processOutgoingMessage(message);
}

void ConversationMessageController::updateLastMessage(const Message &message, bool fromArchive)
{
    bool unreadIncreased = false;
    Conversation conversation;
    if (!dataBase()->updateLastMessage(message, &unreadIncreased, &conversation, fromArchive)
        || !refresh(message.from(), conversation))
        return;
    emit lastMessageChanged(conversation);
    if (unreadIncreased)
        emit unreadCountChanged(conversation);
}

void ConversationMessageController::processArchiveMessages(const QList<Message> &messages)
{
    const Message latest = latestShownMessage(messages);
    if (!latest.isEmpty())
        updateLastMessage(latest, true);
}

Message ConversationMessageController::latestShownMessage(const QList<Message> &messages)
{
    const Message *latest = nullptr;
    qint64 latestTime = 0;
    for (const Message &message : messages) {
        if (message.isShownInChat() && message.sendTimeInGmt() > latestTime) {
            latest = &message;
            latestTime = message.sendTimeInGmt();
        }
    }
    return latest ? *latest : Message();
}

void ConversationMessageController::processControlMessage(const Message &message)
{
    if (!message.isControlMessage())
        return;
    using Step = void (ConversationMessageController::*)(const Message &);
    static const QHash<int, Step> steps{
        {MessageMinorType::ChannelBulkMessageRemoved, &ConversationMessageController::processChannelBulkRemovedMessage},
        {MessageMinorType::EditMessage, &ConversationMessageController::processEditMessage},
        {MessageMinorType::MessageDeleted, &ConversationMessageController::processMessageDeleted},
        {MessageMinorType::ConversationCleared, &ConversationMessageController::processConversationCleared},
    };
    (this->*steps.value(message.minorType(), &ConversationMessageController::processStorableControlMessage))(message);
}

void ConversationMessageController::processStorableControlMessage(const Message &message)
{
    if (message.isControlMessage() && message.isShownInChat())
        updateLastMessage(message, false);
}

void ConversationMessageController::processEditMessage(const Message &message)
{
    if (!isControlOfType(message, MessageMinorType::EditMessage))
        return;
    // The conversation's rule lets only the author of the last message change its text.
    Conversation conversation;
    if (dataBase()->updateLastMessageByEdit(message, &conversation) && refresh(message.from(), conversation))
        emit lastMessageChanged(conversation);
}

void ConversationMessageController::processEditedPost(const Message &post)
{
    Conversation conversation;
    if (dataBase()->updateLastMessageByEditedPost(post, &conversation) && refresh(post.from(), conversation))
        emit lastMessageChanged(conversation);
}

void ConversationMessageController::processChannelBulkRemovedMessage(const Message &message)
{
    if (isControlOfType(message, MessageMinorType::ChannelBulkMessageRemoved))
        processChannelBulkRemoved(ChannelBulkMessageRemovedMessage(message), message.sendTimeInGmt());
}

void ConversationMessageController::processChannelBulkRemoved(const ChannelBulkMessageRemovedMessage &removed,
                                                              qint64 time)
{
    const QString id = removed.channelId();
    const Conversation before = conversations() ? conversations()->value(id) : Conversation();
    Conversation conversation;
    if (!dataBase()->updateLastMessageByBulkRemove(removed, storedMessages(id, removed.messageIdSet()), newestLeft(id),
                                                   time, &conversation))
        return;
    put(conversation);
    reportRemoval(before, conversation);
}

QList<Message> ConversationMessageController::storedMessages(const QString &conversationId,
                                                             const QSet<QString> &ids) const
{
    QList<Message> messages;
    if (!m_history.stored)
        return messages;
    for (const QString &id : ids) {
        const Message message = m_history.stored(conversationId, id);
        if (!message.isEmpty())
            messages << message;
    }
    return messages;
}

Message ConversationMessageController::newestLeft(const QString &conversationId) const
{
    return m_history.newestShown ? m_history.newestShown(conversationId) : Message();
}

void ConversationMessageController::reportRemoval(const Conversation &before, const Conversation &after)
{
    if (before.isEmpty() || before.lastMessageId() != after.lastMessageId()
        || before.lastMessageCondition() != after.lastMessageCondition())
        emit lastMessageDeleted(after);
    if (before.unreadCount() != after.unreadCount())
        emit unreadCountChanged(after);
}

void ConversationMessageController::processMessageDeleted(const Message &message)
{
    if (!isControlOfType(message, MessageMinorType::MessageDeleted))
        return;
    MessageDeletedMessage deleted(message);
    // Somebody else deletes only in the chat they share with the user.
    if (!message.isMine())
        deleted.setConversationId(message.from());
    const QString id = deleted.conversationId();
    const Conversation before = conversations() ? conversations()->value(id) : Conversation();
    Conversation conversation;
    if (dataBase()->updateLastMessageByDelete(deleted, storedMessages(id, deleted.messageIds()), newestLeft(id),
                                              &conversation)
        && refresh(id, conversation))
        reportRemoval(before, conversation);
}

void ConversationMessageController::processConversationCleared(const Message &message)
{
    if (!isControlOfType(message, MessageMinorType::ConversationCleared))
        return;
    // The user's clears go to the user's own devices: one from anybody else, the partner of
    // the chat included, would wipe the user's own messages too.
    if (!message.isMine()) {
        KLOG(Logger::Warning, QStringLiteral("refused a "
                                             "clear from %1: not the user's own account")
                                  .arg(message.userId()));
        return;
    }
    ConversationClearedMessage cleared(message);
    if (cleared.isEmpty())
        return;
    // A clear reaches no later than now: a time ahead would also take the messages still to
    // come, and would hold off every real clear until then.
    const qint64 now = ServerTime::currentMSecsSinceEpoch();
    if (cleared.clearTimestamp() > now) {
        KLOG(Logger::Warning, QStringLiteral("a clear from %1 dated ahead taken as of now")
                                  .arg(message.userId()));
        cleared.setClearTimestamp(now);
    }
    Conversation conversation;
    if (dataBase()->updateByClear(cleared, &conversation)) {
        put(conversation);
        emit lastMessageChanged(conversation);
    }
    emit clearMessages(cleared);
    sendConversationCleared(cleared);
}

void ConversationMessageController::sendConversationCleared(const ConversationClearedMessage &cleared)
{
    emit commandResponse(CMD_ConversationCleared, QVariant::fromValue(cleared));
}

void ConversationMessageController::processUpdateConvsForClearing(const QHash<QString, Conversation> &conversations)
{
    for (const Conversation &conversation : conversations) {
        if ((!conversation.isUser() && !conversation.isGroup()) || conversation.lastClearTime() == 0)
            continue;
        ConversationClearedMessage cleared;
        cleared.setConversationId(conversation.id());
        cleared.setConversationType(conversation.type());
        cleared.setClearTimestamp(conversation.lastClearTime());
        emit clearMessages(cleared);
    }
}
