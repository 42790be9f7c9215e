#include "conversationstore/GroupConversationController.h"

GroupConversationController::GroupConversationController(QObject *parent)
    : ConversationListController(parent)
{
    setType(GroupTab);
}
