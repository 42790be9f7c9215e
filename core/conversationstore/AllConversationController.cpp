/*
 * Gives the shared conversation list the AllTab type at construction.
 */
#include "conversationstore/AllConversationController.h"

AllConversationController::AllConversationController(QObject *parent)
    : ConversationListController(parent)
{
    setType(AllTab);
}
