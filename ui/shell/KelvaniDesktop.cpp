#include "shell/KelvaniDesktop.h"

#include "appearance/BackgroundGallery.h"
#include "appearance/ConnectionTypeWidget.h"

#include "files/UploadManager.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "managers/Manager.h"
#include "model/conversation/ConversationFilter.h"
#include "platform/Logger.h"
#include "platform/SingleInstanceGuard.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "runtime/StorageHealth.h"
#include "shell/MessengerMainWindow.h"
#include "shell/StorageNotice.h"
#include "signin/Register.h"
#include "startup/KelvaniDesktopCore.h"
#include "text/DomainValidator.h"
#include "text/EmojiManager.h"
#include "webapi/ProcedureHandler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

// The height of a conversation-list entry before scaling.
constexpr int kConversationEntryHeight = 60;
const QString kCoreThreadName = QStringLiteral("core");
// Links that bring the window forward; the main window turns them into lookups.
const QByteArray kRaisingLinks[] = {QByteArrayLiteral("kelvani://lookup/?"), QByteArrayLiteral("kelvani://channel/")};
// The answer of the damaged sign-in notice names nothing any screen waits for.
const QString kSignInRecordApplicator = QStringLiteral("SignInRecordDamaged");

} // namespace

KelvaniDesktop::KelvaniDesktop(QObject *parent)
    : QObject(parent)
{
    // Before anything draws: the theme's first load already hands its picture to the
    // chat background, and every later change moves it.
    BackgroundGallery::followTheme();
    // The User-Agent and the web-API bodies carry the version from the session values.
    Globals::setAppVersion(QCoreApplication::applicationVersion());
    // A full disk is told at once, not first when a store meets it.
    StorageHealth::probe(DataBase::dataFolder());
    m_storageNotice = new StorageNotice(this);
    startCore();
    applyProxy(Globals::mainSettings());
    // Sizes first, then the language, before any window: the fonts and the theme's style
    // sheet read both.
    initScaleFactor();
    updateScreens();
    LanguageManager::instance()->initLanguage();
    // The text tables, before any text is laid out: the known domains first, then the emoji.
    DomainValidator::instance()->init();
    EmojiManager::instance()->init();
    if (m_signedIn)
        createMainWindow();
    else
        startSignIn();
    // Qt's own generator is seeded securely; the core seeds the C library's for its users.
    QTimer::singleShot(kCoreStartDelayMs, m_core, &KelvaniDesktopCore::setRandomSeed);
}

KelvaniDesktop::~KelvaniDesktop()
{
    if (m_coreThread->isRunning()) {
        if (m_core)
            keepUserState();
        // The window goes first, so that no answer is queued to it afterwards.
        delete m_mainWindow.data();
        stopCoreThread();
    }
    delete m_mainWindow.data();
    delete m_signInWizard.data();
}

MessengerMainWindow *KelvaniDesktop::mainWindow() const
{
    return m_mainWindow;
}

Register *KelvaniDesktop::signInWizard() const
{
    return m_signInWizard;
}

void KelvaniDesktop::startCore()
{
    m_core = new KelvaniDesktopCore;
    // The check runs before the core thread does: nothing else touches the settings then.
    m_signedIn = KelvaniDesktopCore::checkLoginStatus();
    m_coreThread = new QThread;
    m_coreThread->setObjectName(kCoreThreadName);
    m_core->moveToThread(m_coreThread);
    // The core goes on its own thread as that thread ends, whoever ends it: a deletion
    // asked for from here could arrive after the ending thread had deleted what it was
    // asked to, and the core, its stores open, would stay for good.
    connect(m_coreThread, &QThread::finished, m_core, &QObject::deleteLater);
    m_coreThread->start(QThread::InheritPriority);
}

void KelvaniDesktop::applyProxy(const MainSettings &settings)
{
    if (settings.proxyType() == QNetworkProxy::NoProxy)
        return;
    QNetworkProxy::setApplicationProxy(ConnectionTypeWidget::storedProxy(settings));
}

void KelvaniDesktop::updateScreens()
{
    watchScreens();
    QList<QRect> geometries;
    for (const QScreen *screen : qAsConst(m_screens))
        geometries.append(screen->geometry());
    initConversationFilterBaseCount(geometries);
}

void KelvaniDesktop::watchScreens()
{
    m_screens = QGuiApplication::screens();
    for (QScreen *screen : qAsConst(m_screens))
        connect(screen, &QScreen::geometryChanged, this, &KelvaniDesktop::screenGeometryChanged, Qt::UniqueConnection);
}

void KelvaniDesktop::initConversationFilterBaseCount(const QList<QRect> &screenGeometries)
{
    int maxHeight = 0;
    for (const QRect &geometry : screenGeometries)
        maxHeight = qMax(maxHeight, geometry.height());
    KLOG(Logger::Debug, QStringLiteral("maxHeight: %1").arg(maxHeight));
    if (maxHeight == 0)
        return;
    const int entryHeight = scale(kConversationEntryHeight);
    KLOG(Logger::Debug, QStringLiteral("chWHeight: %1").arg(entryHeight));
    const int base = maxHeight / entryHeight + 2;
    KLOG(Logger::Debug, QStringLiteral("baseFilterCount : %1").arg(base));
    ConversationFilter::setBaseCount(base);
}

void KelvaniDesktop::createMainWindow()
{
    Manager *manager = m_core->manager();
    m_mainWindow = new MessengerMainWindow;
    m_storageNotice->setWindow(m_mainWindow);
    connect(this, &KelvaniDesktop::receivedMessage, m_mainWindow, &MessengerMainWindow::receivedMessage);
    m_mainWindow->initializesizepos();
    m_mainWindow->loadStyleSheet();
    connect(ThemeHandler::instance(), &ThemeHandler::command, manager, &Manager::processCommand);
    connect(this, &KelvaniDesktop::initializeCore, m_core, &KelvaniDesktopCore::onInitialize);
    // The answers gather while the interface is busy and reach it together.
    connect(manager, &Manager::commandResponse, &m_answers, &AnswerQueue::add, Qt::DirectConnection);
    connect(&m_answers, &AnswerQueue::answersWaiting, m_mainWindow,
            [this] { m_mainWindow->commandResponses(m_answers.take()); });
    connect(m_core, &KelvaniDesktopCore::loadingFinished, this, &KelvaniDesktop::loadingFinished);
    connect(m_core->webApi(), &KelvaniWebApi::knockStart, this, &KelvaniDesktop::knockStart);
    connect(m_mainWindow, &MessengerMainWindow::command, manager, &Manager::processCommand);
    connect(m_mainWindow, &MessengerMainWindow::trayIconClicked, this, &KelvaniDesktop::onTrayIconClicked);
    connect(m_mainWindow, &MessengerMainWindow::trayIconmessageClicked, this, &KelvaniDesktop::onTrayIconMessage);
    connect(m_mainWindow, &MessengerMainWindow::trayExit, this, &KelvaniDesktop::exit);
    connect(m_mainWindow, &MessengerMainWindow::trayShow, this, &KelvaniDesktop::show);
    connect(m_mainWindow, &MessengerMainWindow::updateApp, this, &KelvaniDesktop::updateApp);
    // The poll manager's toasts are the main window's own wiring.
    connect(UploadManager::instance(), &UploadManager::showToastMessage, ToastMessage::instance(),
            qOverload<const QString &>(&ToastMessage::showToastMessage));
    QTimer::singleShot(kCoreStartDelayMs, m_core, &KelvaniDesktopCore::startLoading);
}

void KelvaniDesktop::startSignIn()
{
    Manager *manager = m_core->manager();
    connect(this, &KelvaniDesktop::command, manager, &Manager::processCommand);
    // The wizard starts from the default preferences, stored at once, in their language.
    Globals::mainSettingsInstance()->clear();
    emit command(CMD_SaveSetting, QVariant());
    LanguageManager::instance()->initLanguage();
    m_signInWizard = new Register;
    m_signInWizard->show();
    m_storageNotice->setWindow(m_signInWizard);
    if (SettingsStore::instance()->signInRecordDamaged())
        QTimer::singleShot(0, this, &KelvaniDesktop::tellSignInRecordDamaged);
    connect(m_signInWizard, &Register::startRegistration, m_core, &KelvaniDesktopCore::startRegisteration);
    connect(m_signInWizard, &Register::startActivation, m_core, &KelvaniDesktopCore::startActivation);
    connect(m_signInWizard, &Register::startIVRRequest, m_core, &KelvaniDesktopCore::startIVRRequest);
    connect(m_signInWizard, &Register::startClientCountry, m_core, &KelvaniDesktopCore::startClientCountry);
    connect(m_signInWizard, &Register::command, manager, &Manager::processCommand);
    connect(m_core, &KelvaniDesktopCore::countryPrefix, m_signInWizard, &Register::countryPrefix);
    connect(m_core->webApi()->handler(), &ProcedureHandler::result, m_signInWizard, &Register::apiResult);
    connect(m_signInWizard, &Register::activationCompleted, this, &KelvaniDesktop::activationCompleted);
}

void KelvaniDesktop::tellSignInRecordDamaged()
{
    if (!m_signInWizard)
        return;
    PopupManager::setMainWindow(m_signInWizard);
    PopUpWarning::showWarning(signInRecordDamagedText(), kSignInRecordApplicator, true, PopUpWarning::OkButton);
}

QString KelvaniDesktop::signInRecordDamagedText()
{
    return tr("_signInRecordDamaged");
}

void KelvaniDesktop::loadingFinished(QXmppClient::State state)
{
    Q_UNUSED(state);
    emit initializeCore();
}

void KelvaniDesktop::loadingStarted() {}

void KelvaniDesktop::activationCompleted()
{
    // A second completion must not build a second window.
    if (m_mainWindow)
        return;
    createMainWindow();
}

void KelvaniDesktop::aboutToQuit()
{
    KLOG(Logger::Debug, QStringLiteral("#START"));
    keepUserState();
    stopCoreThread();
    KLOG(Logger::Debug, QStringLiteral("#END"));
}

void KelvaniDesktop::closeApp()
{
    aboutToQuit();
}

void KelvaniDesktop::keepUserState()
{
    if (m_mainWindow)
        m_mainWindow->keepOpenChatDraft();
}

void KelvaniDesktop::stopCoreThread()
{
    // The loop ends after what the interface asked of the core before (the draft just
    // handed over among it): a quit told to the thread directly would leave that unread.
    // The core is deleted on its own thread as the thread ends, closing its stores. Asked
    // again (the application object going after the quit), it waits once more for a core
    // still closing.
    if (m_core) {
        QThread *thread = m_coreThread;
        if (!QMetaObject::invokeMethod(m_core, [thread] { thread->quit(); }, Qt::QueuedConnection))
            m_coreThread->quit();
        m_core = nullptr;
    }
    if (!m_coreThread->wait(kCoreStopWaitMs))
        KLOG(Logger::Debug, QStringLiteral("the core thread did not end in time"));
}

void KelvaniDesktop::knockStart()
{
    if (m_mainWindow)
        disconnect(m_mainWindow, &MessengerMainWindow::command, m_core->manager(), &Manager::processCommand);
}

void KelvaniDesktop::onTrayIconClicked(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        raiseMainWindow();
}

void KelvaniDesktop::onTrayIconMessage()
{
    raiseMainWindow();
}

void KelvaniDesktop::exit()
{
    QCoreApplication::quit();
}

void KelvaniDesktop::show()
{
    raiseMainWindow();
}

void KelvaniDesktop::updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes)
{
    if (m_mainWindow)
        m_mainWindow->updateIsAvailable(appVersion, forceUpdate, updateDes);
}

void KelvaniDesktop::webSiteupdateIsAvailable()
{
    if (m_mainWindow)
        m_mainWindow->showWebSiteUpdateIsAvailable();
}

bool KelvaniDesktop::raisesWindow(const QByteArray &message)
{
    QByteArray text = message;
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    if (text == SingleInstanceGuard::raiseMessage())
        return true;
    for (const QByteArray &prefix : kRaisingLinks) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

void KelvaniDesktop::onReceivedMessage(quint32 instanceId, const QByteArray &message)
{
    emit receivedMessage(instanceId, message);
    if (raisesWindow(message))
        raiseMainWindow();
}

void KelvaniDesktop::screenGeometryChanged(QRect geometry)
{
    Q_UNUSED(geometry);
    updateScreens();
}

void KelvaniDesktop::raiseMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->raiseWindow();
}
