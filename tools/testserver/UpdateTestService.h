#pragma once

#include "testserver/TestHttpTypes.h"

#include <QJsonObject>
#include <QString>

class TestHttpServer;

// The update server as the test server plays it: the description "appUpdate.Info" and the
// packages "UpdateRepo/KelvaniUpdate<V>.up" under its own folder; a package that was not
// set answers 404, and nothing redirects. Faults (an empty or non-JSON body, a cut
// package) are scripted replies. Installs its routes on the server given; owned by the test.
class UpdateTestService
{
public:
    explicit UpdateTestService(TestHttpServer *server);

    // The base URL the client is given: the server's address and the service's folder.
    QString baseUrl() const;
    // The service's folder on its server, from the root: what a base URL adds to the server's.
    static QByteArray folder();
    static QByteArray descriptionPath();
    static QByteArray packagePath(const QString &version);

    // The standing description: the four keys the client needs, with these values.
    void setDescription(const QString &appVersion, bool forceUpdate, const QString &description,
                        const QString &webSiteVersion);
    void setDescription(const QJsonObject &description);
    // Every later description request gets this reply instead.
    void setDescriptionReply(const ScriptedReply &reply);
    void setPackage(const QString &version, const QByteArray &package);
    void setPackageReply(const QString &version, const ScriptedReply &reply);

private:
    TestHttpServer *m_server;
};
