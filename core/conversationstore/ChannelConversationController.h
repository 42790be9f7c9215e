#pragma once

#include "conversationstore/ConversationListController.h"

// The conversation-list tab of the channels and the bots. Owned by the conversation tab
// controller; core thread.
class ChannelConversationController : public ConversationListController
{
    Q_OBJECT

public:
    explicit ChannelConversationController(QObject *parent = nullptr);

    // Selects the bot's conversation, or shows the bot alone until it has one.
    void viewBot(const BotData &data);
};
