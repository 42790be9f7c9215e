#pragma once

#include "webapi/handlers/BotIdQueueApiStarter.h"

// Fetches bots' data for the bot manager ("Bot Get Data"), one bot at a time. Owned by `BotApiHandler`.
class BotDataApiHandler : public BotIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit BotDataApiHandler(QObject *parent = nullptr);

signals:
    void botDataReceived(BotData data);

protected:
    void notifyBot(const BotData &bot) override { emit botDataReceived(bot); }
};
