#pragma once

#include "conversationstore/ConversationListController.h"

// The conversation-list tab of the private chats. Owned by the conversation tab controller; core thread.
class UserConversationController : public ConversationListController
{
    Q_OBJECT

public:
    explicit UserConversationController(QObject *parent = nullptr);
};
