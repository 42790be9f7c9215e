#include "startup/KelvaniDesktopCore.h"

#include "managers/Manager.h"
#include "managers/messaging/XMPPManager.h"
#include "managers/polls/PollManager.h"
#include "network/ConnectivityChecker.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdlib>

namespace {

// The reset starts this long after the web API announced it, once the interface has
// stopped sending commands.
constexpr int kKnockStartDelayMs = 50;

QString settingValue(const QString &key)
{
    QString value;
    SettingsStore::instance()->getSetting(key, value);
    return value;
}

} // namespace

KelvaniDesktopCore::KelvaniDesktopCore(QObject *parent)
    : QObject(parent)
{
    m_webApi.setParent(this);
    m_manager = new Manager(this);
    connect(m_manager, &Manager::loadingFinished, this, &KelvaniDesktopCore::managerLoadingFinished);
    connect(&m_webApi, &KelvaniWebApi::salamVariables, m_manager, &Manager::salamVariables);
    connect(&m_webApi, &KelvaniWebApi::knockStart, this, &KelvaniDesktopCore::knockStart);
    connect(&m_webApi, &KelvaniWebApi::countryPrefix, this, &KelvaniDesktopCore::countryPrefix);
}

bool KelvaniDesktopCore::checkLoginStatus()
{
    DeviceInfoProvider::removeObsoleteKeys();
    if (ProcedureHandler::userIsLoggedIn()) {
        if (checkDevice()) {
            SettingsStore::instance()->removeLegacyDataBase();
            return true;
        }
        KelvaniWebApi::removeAllData();
        return false;
    }
    // An older installation may hold the sign-in in the legacy settings of this machine.
    return SettingsStore::instance()->migrateLegacySettings();
}

bool KelvaniDesktopCore::checkDevice()
{
    const QString stored = DeviceInfoProvider::storedMachineGuid();
    const QString current = MachineGuidProvider::getMachineGuid();
    if (stored.isEmpty()) {
        DeviceInfoProvider::setStoredMachineGuid(current);
        return true;
    }
    return stored == current;
}

void KelvaniDesktopCore::transferSetting()
{
    Globals::setToken(settingValue(ApiKeys::Token));
    Globals::setUserName(settingValue(ApiKeys::Username));
    Globals::setHashMethod(settingValue(ApiKeys::HashMethod));
    Globals::setLanguage(settingValue(ApiKeys::Language));
}

void KelvaniDesktopCore::startLoading()
{
    m_manager->startLoading();
    if (XMPPManager *xmpp = m_manager->xmppManager())
        connect(&m_webApi, &KelvaniWebApi::newDeviceIdSet, xmpp, &XMPPManager::newDeviceIdSet, Qt::UniqueConnection);
}

void KelvaniDesktopCore::managerLoadingFinished()
{
    if (m_webApiWired)
        return;
    m_webApiWired = true;
    transferSetting();
    ProcedureHandler *handler = m_webApi.handler();
    connect(handler, &ProcedureHandler::result, m_manager, &Manager::result);
    connect(handler, &ProcedureHandler::replyRefused, m_manager, &Manager::replyRefused);
    connect(handler, &ProcedureHandler::replyReport, m_manager, &Manager::replyReport);
    connect(m_manager, &AbstractManager::start, &m_webApi, &KelvaniWebApi::start);
    connect(m_manager, &Manager::logOut, &m_webApi, &KelvaniWebApi::logOut);
    PollManager *polls = PollManager::instance();
    // Only the poll replies cross to the poll manager's thread: any other reply (a sign-in's
    // whole conversation list, say) would be carried there only to be freed there, in one
    // piece, on the interface's time.
    connect(handler, &ProcedureHandler::replyReport, this, [polls](ApiProcedure::Type procedure, const QJsonObject &reply) {
        if (!PollManager::readsReplyOf(procedure))
            return;
        QMetaObject::invokeMethod(polls, [polls, procedure, reply] { polls->processReply(procedure, reply); },
                                  Qt::QueuedConnection);
    });
    connect(handler, &ProcedureHandler::result, polls, &AbstractManager::result);
    connect(this, &KelvaniDesktopCore::stopThreads, ConnectivityChecker::instance(), &ConnectivityChecker::stopThread);
    emit loadingFinished(m_manager->chatClientState());
}

void KelvaniDesktopCore::onInitialize()
{
    m_manager->onInitialize();
    emit initializingFinished();
}

void KelvaniDesktopCore::knockStart()
{
    // From now on no manager's request reaches the web API for the rest of the run.
    disconnect(m_manager, &AbstractManager::start, &m_webApi, &KelvaniWebApi::start);
    connect(m_manager, &AbstractManager::knockFinished, &m_webApi, &KelvaniWebApi::knockManagerFinished,
            Qt::UniqueConnection);
    QTimer::singleShot(kKnockStartDelayMs, m_manager, &Manager::knockStart);
}

void KelvaniDesktopCore::startRegisteration(QString phoneNo)
{
    m_webApi.startRegistration(phoneNo);
}

void KelvaniDesktopCore::startActivation(QString pinCode)
{
    m_webApi.startActivation(pinCode);
}

void KelvaniDesktopCore::startIVRRequest()
{
    m_webApi.startIvrRequest();
}

void KelvaniDesktopCore::startClientCountry()
{
    m_webApi.startClientCountry();
}

void KelvaniDesktopCore::setRandomSeed()
{
    // Only for users of the C library's generator: the system's own ids and back-off
    // times draw from Qt's securely seeded generator.
    std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch() & 0xffffffff));
}

void KelvaniDesktopCore::quit()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                              Qt::QueuedConnection);
}

void KelvaniDesktopCore::aboutToQuit()
{
}
