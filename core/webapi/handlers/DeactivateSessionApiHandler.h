#pragma once

#include "model/command/Command.h"
#include "webapi/handlers/SingleStringQueueApiStarter.h"

#include <QVariant>

// Ends the account's sessions on other devices ("Deactivate Session"), one device id at a
// time in the order asked. Owned by `GeneralApiHandler`.
class DeactivateSessionApiHandler : public SingleStringQueueApiStarter
{
    Q_OBJECT

public:
    explicit DeactivateSessionApiHandler(QObject *parent = nullptr);

signals:
    // `CMD_DeactivateSession` with the device id, once the server has ended that session;
    // nothing on failure.
    void commandResponse(Command command, QVariant output);

protected:
    QHash<QString, QJsonValue> makeInputs(QString deviceId) override;
    void notifySuccess(QJsonObject reply) override;
};
