/*
 * Joins the two session children to one `commandResponse` signal, so receivers tell the answers
 * apart by their command.
 */
#include "webapi/handlers/GeneralApiHandler.h"

GeneralApiHandler::GeneralApiHandler(QObject *parent)
    : ApiStarterBase(parent)
{
    addChildApiStarter(&deactivateSessionApiHandler);
    addChildApiStarter(&activeSessionsApiHandler);
    connect(&deactivateSessionApiHandler, &DeactivateSessionApiHandler::commandResponse, this,
            &GeneralApiHandler::commandResponse);
    connect(&activeSessionsApiHandler, &ActiveSessionsApiHandler::commandResponse, this,
            &GeneralApiHandler::commandResponse);
}

void GeneralApiHandler::startActiveSessions()
{
    // Emitted here rather than through the child, so a second call is not held back while the
    // first is unanswered.
    emit start(ApiProcedure::ActiveSessions);
}

void GeneralApiHandler::startDeactivateSession(const QString &sessionId)
{
    deactivateSessionApiHandler.startApiRequest(sessionId);
}
