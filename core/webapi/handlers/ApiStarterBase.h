#pragma once

#include "webapi/ApiProcedure.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// Base of every object that asks the web API for procedures on a manager's behalf: the
// per-domain handlers and their child starters. Requests climb out through `start`; the
// outcome of every procedure routed to this starter comes back through `processReply`
// and `result` and is handed on to the children. Lives on the core thread, owned by its
// Qt parent.
class ApiStarterBase : public QObject
{
    Q_OBJECT

public:
    explicit ApiStarterBase(QObject *parent = nullptr);

    // Makes `child` a child starter: this starter becomes its Qt parent, its `start`
    // climbs through this one and it is served every reply and result after the children
    // added before it. Adding a child twice changes nothing.
    void addChildApiStarter(ApiStarterBase *child);

signals:
    // Asks for one run of `procedure` with these request fields (web-API key -> value).
    void start(ApiProcedure::Type procedure,
               QHash<QString, QJsonValue> inputs = QHash<QString, QJsonValue>());

public slots:
    // The reply of a procedure that succeeded; the base hands it to every child in turn.
    virtual void processReply(ApiProcedure::Type procedure, QJsonObject replyObject);
    // The outcome of a finished procedure (200 or a failure code); handed on likewise.
    virtual void result(ApiProcedure::Type procedure, int outcome);

private:
    // Guarded so that a child deleted before its parent is skipped instead of called.
    QList<QPointer<ApiStarterBase>> childApiStarters;
};
