/*
 * A chat carrying bot data; initChat() sets no chat id while id() is empty.
 */
#include "managers/bots/Bot.h"

#include "managers/bots/BotManager.h"

Bot::Bot(const BotData &data, BotManager *parent)
    : Chat(parent)
    , BotData(data)
{
}

void Bot::initChat()
{
    if (!id().isEmpty())
        setChatId(id(), StoredMode);
}
