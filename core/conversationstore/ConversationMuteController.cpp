#include "conversationstore/ConversationMuteController.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

ConversationMuteController::ConversationMuteController(QObject *parent)
    : ConversationDataControllerBase(parent)
{
}

void ConversationMuteController::setMuteStatusByUser(const ConversationMuteStatusUpdate &mute)
{
    if (processMuteStatus(mute)) {
        noteOwnChange(mute.conversationId(), ConversationOwnChanges::Mute);
        sendMuteStatus(mute);
    }
}

bool ConversationMuteController::processControlMessage(const Message &message)
{
    return isOwnControlOfType(message, MessageMinorType::UpdateConversationMuteStatus,
                              "ConversationMuteController::processControlMessage")
        && processMuteStatus(ConversationMuteStatusUpdate(message));
}

bool ConversationMuteController::processMuteStatus(const ConversationMuteStatusUpdate &mute)
{
    return !mute.isEmpty() && setMuteStatus(mute);
}

bool ConversationMuteController::setMuteStatus(const ConversationMuteStatusUpdate &mute)
{
    Conversation conversation;
    if (!dataBase()->updateMuteStatus(mute, &conversation) || !refresh(mute.conversationId(), conversation))
        return false;
    emit muteStatusChanged(conversation);
    return true;
}

void ConversationMuteController::sendMuteStatus(const ConversationMuteStatusUpdate &mute)
{
    if (mute.isEmpty())
        return;
    Message message;
    // The other devices take only what the user's own account wrote.
    message.setUserId(Globals::userName());
    message.setContent(mute);
    emit sendMessage(message);
}

void ConversationMuteController::notification(const NotificationMessage &notification)
{
    if (!Globals::mainSettings().notificationsEnabled())
        return;
    const Message message = notification.message();
    if (message.isMine())
        return;
    const auto conversation = conversations()->constFind(message.from());
    if (conversation == conversations()->constEnd() || conversation->mute())
        return;
    NotificationMessage answer = notification;
    answer.setMessage(message);
    emit commandResponse(CMD_Notification, QVariant::fromValue(answer));
}
