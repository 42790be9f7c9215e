#pragma once

#include "model/command/Command.h"
#include "webapi/handlers/ApiStarterBase.h"

#include <QVariant>

// Reads the account's active sessions from the "Active Sessions" reply and answers
// `CMD_ActiveSessions` with them, most recently online first. Asked for by its owner
// `GeneralApiHandler`; it sends nothing itself and answers nothing on failure.
class ActiveSessionsApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit ActiveSessionsApiHandler(QObject *parent = nullptr);

signals:
    void commandResponse(Command command, QVariant output);

public slots:
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    void result(ApiProcedure::Type procedure, int outcome) override;
};
