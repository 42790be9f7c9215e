#include "webapi/KelvaniWebApi.h"

#include "runtime/DeviceInfoProvider.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/RestartHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


namespace {

QString firstLocation(QStandardPaths::StandardLocation location)
{
    const QStringList found = QStandardPaths::standardLocations(location);
    return found.isEmpty() ? QString() : QDir::cleanPath(found.first());
}

// A folder may go only when it carries our own name and is neither the root, the home
// folder nor one of its parents; an empty or relative path never qualifies.
bool mayRemove(const QString &path, const QString &ownName)
{
    if (path.isEmpty() || ownName.isEmpty() || QDir::isRelativePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    const QString home = QDir::cleanPath(QDir::homePath());
    if (clean == QLatin1String("/") || clean == home || home.startsWith(clean + QLatin1Char('/')))
        return false;
    return QFileInfo(clean).fileName() == ownName;
}

// The name the program gave itself; empty when it set none (Qt then falls back to the
// executable's file name, whose data folder is not ours to remove).
QString chosenApplicationName()
{
    const QString name = QCoreApplication::applicationName();
    const QString executable = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    return name == executable ? QString() : name;
}

void removeFolder(const QString &path, const QString &ownName)
{
    if (!mayRemove(path, ownName))
        return;
    const QFileInfo info(path);
    // A link is removed itself; what it points to is not ours.
    if (info.isSymLink())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

} // namespace

KelvaniWebApi::KelvaniWebApi(QObject *parent)
    : QObject(parent)
{
    procedureHandler.setParent(this);
    connect(this, &KelvaniWebApi::start, &procedureHandler,
            QOverload<ApiProcedure::Type, QHash<QString, QJsonValue>>::of(&ProcedureHandler::start));
    connect(&procedureHandler, &ProcedureHandler::result, this, &KelvaniWebApi::result);
    connect(&procedureHandler, &ProcedureHandler::salamVariables, this, &KelvaniWebApi::salamVariables);
    connect(&procedureHandler, &ProcedureHandler::knockStart, this, &KelvaniWebApi::knockStart);
    connect(&procedureHandler, &ProcedureHandler::countryPrefix, this, &KelvaniWebApi::countryPrefix);
    connect(&procedureHandler, &ProcedureHandler::userDeactivated, this, &KelvaniWebApi::logOut);
}

void KelvaniWebApi::startWithTexts(ApiProcedure::Type procedure, const QHash<QString, QString> &texts)
{
    QHash<QString, QJsonValue> inputs;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        inputs.insert(it.key(), it.value());
    procedureHandler.start(procedure, inputs);
}

void KelvaniWebApi::startRegistration(const QString &phoneNo)
{
    startWithTexts(ApiProcedure::Register, {{ApiKeys::PhoneNo, phoneNo}});
}

void KelvaniWebApi::startIvrRequest()
{
    startWithTexts(ApiProcedure::IvrRequest);
}

void KelvaniWebApi::startActivation(const QString &pinCode)
{
    startWithTexts(ApiProcedure::Activation, {{ApiKeys::PinCode, pinCode}});
}

void KelvaniWebApi::startClientCountry()
{
    startWithTexts(ApiProcedure::ClientCountry);
}

void KelvaniWebApi::startSetDeviceId(const QString &newDeviceId)
{
    pendingDeviceId = newDeviceId;
    startWithTexts(ApiProcedure::SetDeviceId, {{ApiKeys::NewDeviceId, newDeviceId}});
}

void KelvaniWebApi::startUserCard()
{
    startWithTexts(ApiProcedure::UserCard);
}

void KelvaniWebApi::startAlgorithm()
{
    startWithTexts(ApiProcedure::Algorithm);
}

void KelvaniWebApi::startSalam()
{
    startWithTexts(ApiProcedure::Salam);
}

void KelvaniWebApi::startLastSeen()
{
    startWithTexts(ApiProcedure::LastSeen);
}

void KelvaniWebApi::startReport(const QString &title, const QString &type, const QString &description)
{
    startWithTexts(ApiProcedure::Report,
                   {{ApiKeys::ReportTitle, title}, {ApiKeys::ReportType, type},
                    {ApiKeys::ReportDescription, description}});
}

void KelvaniWebApi::result(ApiProcedure::Type pro, int resultCode)
{
    if (pro != ApiProcedure::SetDeviceId || resultCode != ApiResultCode::Success)
        return;
    setNewMACAndDeviceId(pendingDeviceId);
    emit newDeviceIdSet();
}

void KelvaniWebApi::setNewMACAndDeviceId(const QString &deviceId)
{
    SettingsStore::instance()->setSetting(ApiKeys::DeviceId, deviceId);
    SettingsStore::instance()->saveSettings();
}

void KelvaniWebApi::checkForDeviceIdCorrection()
{
    if (!DeviceInfoProvider::storedDeviceId().isEmpty())
        return;
    const QString derived = DeviceInfoProvider::generateDeviceIdFromFoundMAC();
    if (derived.isEmpty())
        return;
    startSetDeviceId(derived);
}

void KelvaniWebApi::knockManagerFinished()
{
    procedureHandler.knockManagerFinished();
    // The managers have cleared their data and nothing reaches the server any more: the
    // program starts again, signed in as before, rather than wait on its reset screen.
    RestartHook::request();
}

void KelvaniWebApi::removeAllData()
{
    SettingsStore::instance()->removeAll();
    // The cache lives in the data folder; what the user saved under "Kelvani+ Downloads" is
    // the user's own and stays.
    removeFolder(firstLocation(QStandardPaths::AppDataLocation), chosenApplicationName());
}

void KelvaniWebApi::logOut()
{
    removeAllData();
    RestartHook::request();
}
