/*
 * Gives the bot id queues their shared request and reply format; only a record that parses reaches
 * `notifyBot`.
 */
#include "webapi/handlers/BotIdQueueApiStarter.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiTrace.h"

bool BotIdQueueApiStarter::readBot(ApiProcedure::Type procedure, const QJsonObject &reply,
                                   BotData &bot)
{
    // A missing or non-object "BotData" becomes an empty object, so `fromJson` alone decides.
    if (bot.fromJson(reply.value(ApiKeys::BotData).toObject()))
        return true;
    ApiTrace::rejectedRecord(procedure, "BotData");
    return false;
}

QHash<QString, QJsonValue> BotIdQueueApiStarter::makeInputs(QString botId)
{
    return {{ApiKeys::BotID, botId}};
}

void BotIdQueueApiStarter::notifySuccess(QJsonObject reply)
{
    BotData bot;
    if (readBot(procedure(), reply, bot))
        notifyBot(bot);
}
