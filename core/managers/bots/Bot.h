#pragma once

#include "managers/chats/Chat.h"
#include "model/entity/BotData.h"

class BotManager;

// One known bot: at once its conversation's message store and its record. A child of
// the bot manager, kept in its table of bots; core thread.
class Bot : public Chat, public BotData
{
    Q_OBJECT

public:
    Bot(const BotData &data, BotManager *parent);

    // Binds the store to the bot's id; a bot without id keeps no messages.
    void initChat();

    BotData data() const { return *this; }
    // The whole record, keyboard included; the stored messages stay.
    void setData(const BotData &data) { static_cast<BotData &>(*this) = data; }
};
