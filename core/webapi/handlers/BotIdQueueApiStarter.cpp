#include "webapi/handlers/BotIdQueueApiStarter.h"

#include "webapi/ApiKeys.h"

bool BotIdQueueApiStarter::readBot(const QJsonObject &reply, BotData &bot)
{
    return bot.fromJson(reply.value(ApiKeys::BotData).toObject());
}

QHash<QString, QJsonValue> BotIdQueueApiStarter::makeInputs(QString botId)
{
    return {{ApiKeys::BotID, botId}};
}

void BotIdQueueApiStarter::notifySuccess(QJsonObject reply)
{
    BotData bot;
    if (readBot(reply, bot))
        notifyBot(bot);
}
