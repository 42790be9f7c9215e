#include "conversationstore/UserConversationController.h"

UserConversationController::UserConversationController(QObject *parent)
    : ConversationListController(parent)
{
    setType(UserTab);
}
