#include "conversationstore/ConversationPinController.h"

#include "conversationstore/ConversationDataBase.h"
#include "model/message/MessageMinorType.h"

ConversationPinController::ConversationPinController(QObject *parent)
    : ConversationDataControllerBase(parent)
{
}

void ConversationPinController::setPinStatusByUser(const UpdateConvPinStatusMessage &pin)
{
    if (processPinStatus(pin)) {
        noteOwnChange(pin.conversationId(), ConversationOwnChanges::Pin);
        sendPinStatus(pin);
    }
}

bool ConversationPinController::processControlMessage(const Message &message)
{
    return isOwnControlOfType(message, MessageMinorType::UpdateConversationPinStatus,
                              "ConversationPinController::processControlMessage")
        && processPinStatus(UpdateConvPinStatusMessage(message));
}

bool ConversationPinController::processPinStatus(const UpdateConvPinStatusMessage &pin)
{
    return !pin.isEmpty() && setPinStatus(pin);
}

bool ConversationPinController::setPinStatus(const UpdateConvPinStatusMessage &pin)
{
    Conversation conversation;
    if (!dataBase()->updatePinStatus(pin, &conversation) || !refresh(pin.conversationId(), conversation))
        return false;
    emit pinStatusChanged(conversation);
    return true;
}

void ConversationPinController::sendPinStatus(const UpdateConvPinStatusMessage &pin)
{
    Message message;
    message.setContent(pin);
    emit sendMessage(message);
}
