#pragma once

#include "managers/CommandReceiver.h"
#include "webapi/ApiProcedure.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ApiStarterBase;

// The protocol every manager of one area of data follows: load its databases, take part
// in the server-ordered reset, remove its databases at logout, receive the broadcast
// replies and outcomes of web-API procedures and ask for procedures. Owned by the central
// manager (or a process-wide singleton); lives on the core thread unless its owner says.
class AbstractManager : public CommandReceiver
{
    Q_OBJECT

public:
    explicit AbstractManager(QObject *parent = nullptr);

    // Relays the starter's (or child manager's) procedure requests through this manager's
    // own `start`, so that they climb to the central manager.
    void forwardStart(ApiStarterBase *starter);
    void forwardStart(AbstractManager *manager);

signals:
    // The manager has read its databases and is ready.
    void loadingFinished();
    // The manager has cleared its data for the server-ordered reset.
    void knockFinished();
    // Asks for one run of `procedure` with these request fields (web-API key -> value).
    void start(ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs = QHash<QString, QJsonValue>());

public slots:
    // The base has nothing to read and reports ready before it returns.
    virtual void startLoading();
    // The base keeps no data and emits nothing: a manager that keeps it must stay out of
    // the reset chain.
    virtual void knockStart();
    virtual void removeAllDbs();
    // Every successful reply reaches every manager; each acts on its own procedures only.
    virtual void processReply(ApiProcedure::Type procedure, QJsonObject managerInput);
    virtual void result(ApiProcedure::Type pro, int resultCode);
};
