#include "conversationstore/ConversationUnreadCountController.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/control/SeenMessage.h"
#include "model/control/SelfSeenMessage.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"

ConversationUnreadCountController::ConversationUnreadCountController(QObject *parent)
    : ConversationDataControllerBase(parent)
{
}

void ConversationUnreadCountController::processSeenMessage(const Message &message)
{
    if (!isControlOfType(message, MessageMinorType::Seen))
        return;
    if (!message.isMine()) {
        KLOG(Logger::Debug, QStringLiteral("msg is not by me"));
        return;
    }
    Conversation conversation;
    if (dataBase()->processSeen(SeenMessage(message), &conversation))
        announce(conversation);
}

void ConversationUnreadCountController::processSelfSeenMessage(const Message &message)
{
    if (!isOwnControlOfType(message, MessageMinorType::SelfSeen,
                            "ConversationUnreadCountController::processSelfSeenMessage"))
        return;
    Conversation conversation;
    if (dataBase()->processSelfSeen(SelfSeenMessage(message), &conversation))
        announce(conversation);
}

void ConversationUnreadCountController::sendSelfSeenMessage(const QString &id)
{
    Conversation conversation;
    if (!dataBase()->markConversationSeen(id, &conversation))
        return;
    // The working set follows the store, or the next merged update would show the old
    // count again.
    refresh(id, conversation);
    noteOwnChange(id, ConversationOwnChanges::Read);
    emit sendMessage(createSelfSeenMessage(id, conversation.type(), conversation.lastSeen()));
    emit unreadCountChanged(conversation);
    emit setMessageSeenStates(id);
}

void ConversationUnreadCountController::resetUnreadCount(const QString &id)
{
    applyToConversation(id, &ConversationDataBase::resetUnreadCount);
}

void ConversationUnreadCountController::setConversationUnreadCountTo1(const QString &id)
{
    applyToConversation(id, &ConversationDataBase::setUnreadCountTo1);
}

Message ConversationUnreadCountController::createSelfSeenMessage(const QString &id, int type, qint64 time)
{
    SelfSeenMessage selfSeen;
    selfSeen.setConversationId(id);
    selfSeen.setConversationType(type);
    selfSeen.setMsgTimestamp(time);
    Message message;
    // The other devices take only what the user's own account wrote.
    message.setUserId(Globals::userName());
    message.setContent(selfSeen);
    return message;
}

void ConversationUnreadCountController::applyToConversation(const QString &id, IdRule rule)
{
    Conversation conversation;
    if ((dataBase()->*rule)(id, &conversation))
        announce(conversation);
}

void ConversationUnreadCountController::announce(const Conversation &conversation)
{
    put(conversation);
    emit unreadCountChanged(conversation);
}
