#pragma once

#include "webapi/handlers/BotIdQueueApiStarter.h"

// Fetches the data of bots the user starts a chat with ("Bot Get Data And Add"), one bot at a time. Owned by `BotApiHandler`.
class BotDataAndAddApiHandler : public BotIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit BotDataAndAddApiHandler(QObject *parent = nullptr);

signals:
    void botDataToAddReceived(BotData data);

protected:
    void notifyBot(const BotData &bot) override { emit botDataToAddReceived(bot); }
};
