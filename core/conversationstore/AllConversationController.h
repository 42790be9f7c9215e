#pragma once

#include "conversationstore/ConversationListController.h"

// The conversation-list tab of every conversation. Owned by the conversation tab controller; core thread.
class AllConversationController : public ConversationListController
{
    Q_OBJECT

public:
    explicit AllConversationController(QObject *parent = nullptr);
};
