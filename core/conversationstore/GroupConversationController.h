#pragma once

#include "conversationstore/ConversationListController.h"

// The conversation-list tab of the groups. Owned by the conversation tab controller; core thread.
class GroupConversationController : public ConversationListController
{
    Q_OBJECT

public:
    explicit GroupConversationController(QObject *parent = nullptr);
};
