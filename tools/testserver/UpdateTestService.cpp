/*
 * Turns update descriptions and packages into routes on a TestHttpServer. The path helpers build
 * the addresses under one folder, and the setters wrap their data in a ScriptedReply and pass it
 * down to setRoute(). The convenience setters end in the two reply setters, so a scripted fault
 * takes the same path as a good answer. The server is not owned and must outlive the calls made
 * here.
 */
#include "testserver/UpdateTestService.h"

#include "testserver/TestHttpServer.h"

namespace {
const QByteArray kFolder = QByteArrayLiteral("/update/desktop/");
const QByteArray kDescriptionName = QByteArrayLiteral("appUpdate.Info");
const QString kPackageName = QStringLiteral("UpdateRepo/KelvaniUpdate%1.up");
} // namespace

UpdateTestService::UpdateTestService(TestHttpServer *server)
    : m_server(server)
{
}

QString UpdateTestService::baseUrl() const
{
    // The server's base URL ends in "/" and the folder starts with one.
    return m_server->baseUrl() + QString::fromLatin1(kFolder.mid(1));
}

QByteArray UpdateTestService::folder()
{
    return kFolder;
}

QByteArray UpdateTestService::descriptionPath()
{
    return kFolder + kDescriptionName;
}

QByteArray UpdateTestService::packagePath(const QString &version)
{
    // The version replaces %1 as it stands, so "2.1" gives a file name ending in "2.1.up"; it is
    // not escaped for use in a URL.
    return kFolder + kPackageName.arg(version).toUtf8();
}

void UpdateTestService::setDescription(const QString &appVersion, bool forceUpdate, const QString &description,
                                       const QString &webSiteVersion)
{
    setDescription(QJsonObject{{QStringLiteral("AppVersion"), appVersion},
                               {QStringLiteral("ForceUpdate"), forceUpdate},
                               {QStringLiteral("UpdateDescription"), description},
                               {QStringLiteral("WebSiteAppVersion"), webSiteVersion}});
}

void UpdateTestService::setDescription(const QJsonObject &description)
{
    setDescriptionReply(ScriptedReply::json(description));
}

void UpdateTestService::setDescriptionReply(const ScriptedReply &reply)
{
    m_server->setRoute(descriptionPath(), reply);
}

void UpdateTestService::setPackage(const QString &version, const QByteArray &package)
{
    setPackageReply(version, ScriptedReply::raw(package));
}

void UpdateTestService::setPackageReply(const QString &version, const ScriptedReply &reply)
{
    m_server->setRoute(packagePath(version), reply);
}
