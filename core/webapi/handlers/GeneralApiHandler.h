#pragma once

#include "model/command/Command.h"
#include "webapi/handlers/ActiveSessionsApiHandler.h"
#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/DeactivateSessionApiHandler.h"

#include <QVariant>

// The chat manager's way to the web API for the account's sessions: lists them and ends
// them, answering the interface through `commandResponse`. Owned by `ChatManager`, which
// relays `start` and hands it the outcomes of the session procedures. Core thread.
class GeneralApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit GeneralApiHandler(QObject *parent = nullptr);

    // Every call sends one request; the list is answered as `CMD_ActiveSessions`.
    void startActiveSessions();
    // Ends the session of device `sessionId`, answered as `CMD_DeactivateSession`.
    void startDeactivateSession(const QString &sessionId);

signals:
    void commandResponse(Command command, QVariant output);

private:
    // Members adopted as child starters: they live exactly as long as this handler.
    DeactivateSessionApiHandler deactivateSessionApiHandler;
    ActiveSessionsApiHandler activeSessionsApiHandler;
};
