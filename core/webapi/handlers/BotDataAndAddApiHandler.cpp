/*
 * Binds the inherited bot id queue to the fetch-and-add procedure.
 */
#include "webapi/handlers/BotDataAndAddApiHandler.h"

BotDataAndAddApiHandler::BotDataAndAddApiHandler(QObject *parent)
    : BotIdQueueApiStarter(ApiProcedure::BotGetDataAndAdd, parent)
{
}
