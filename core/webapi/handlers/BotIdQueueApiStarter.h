#pragma once

#include "model/entity/BotData.h"
#include "webapi/handlers/SingleStringQueueApiStarter.h"

// An id queue for a bot procedure whose request names the bot ("BotID") and whose reply
// carries it under "BotData". Subclasses hear each bot that reads.
class BotIdQueueApiStarter : public SingleStringQueueApiStarter
{
    Q_OBJECT

public:
    using SingleStringQueueApiStarter::SingleStringQueueApiStarter;

    // The bot under "BotData" of a procedure's reply; false, with a warning, when there is
    // none that reads.
    static bool readBot(ApiProcedure::Type procedure, const QJsonObject &reply, BotData &bot);

protected:
    QHash<QString, QJsonValue> makeInputs(QString botId) override;
    void notifySuccess(QJsonObject reply) override;
    // A reply's bot; not called when it does not read.
    virtual void notifyBot(const BotData &bot) = 0;
};
