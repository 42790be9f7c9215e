/*
 * Gives the shared conversation list the ChannelTab type and shows a bot by wrapping it in a row.
 */
#include "conversationstore/ChannelConversationController.h"

ChannelConversationController::ChannelConversationController(QObject *parent)
    : ConversationListController(parent)
{
    setType(ChannelTab);
}

void ChannelConversationController::viewBot(const BotData &data)
{
    ChatWidgetData row;
    row.updateBotData(data);
    viewChatWidget(row);
}
