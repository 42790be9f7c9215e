/*
 * Binds the inherited bot id queue to the plain data procedure.
 */
#include "webapi/handlers/BotDataApiHandler.h"

BotDataApiHandler::BotDataApiHandler(QObject *parent)
    : BotIdQueueApiStarter(ApiProcedure::BotGetData, parent)
{
}
