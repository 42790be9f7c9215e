#include "shell/KelvaniDesktop.h"

#include "appearance/LanguageManager.h"
#include "appearance/ThemeHandler.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationFilter.h"
#include "startup/KelvaniDesktopCore.h"
#include "platform/SingleInstanceGuard.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "text/DomainValidator.h"
#include "text/EmojiManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 320;
// The height of a conversation-list entry before scaling.
constexpr int kConversationEntryHeight = 60;
// The core starts loading once the window is up.
constexpr int kCoreStartDelayMs = 10;
// At quit the core thread gets this long to end its event loop.
constexpr unsigned long kCoreStopWaitMs = 2000;
// Links that bring the window forward; other links are only passed on.
const QByteArray kRaisingLinks[] = {QByteArrayLiteral("kelvani://lookup/?"), QByteArrayLiteral("kelvani://channel/")};

bool raisesWindow(const QByteArray &message)
{
    if (message == SingleInstanceGuard::raiseMessage())
        return true;
    for (const QByteArray &prefix : kRaisingLinks) {
        if (message.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

void KelvaniDesktop::initConversationFilterBaseCount()
{
    QList<QRect> geometries;
    for (const QScreen *screen : QGuiApplication::screens())
        geometries.append(screen->geometry());
    initConversationFilterBaseCount(geometries);
}

void KelvaniDesktop::initConversationFilterBaseCount(const QList<QRect> &screenGeometries)
{
    int maxHeight = 0;
    for (const QRect &geometry : screenGeometries)
        maxHeight = qMax(maxHeight, geometry.bottom() - geometry.top());
    if (maxHeight == 0)
        return;
    ConversationFilter::setBaseCount(maxHeight / scale(kConversationEntryHeight) + 2);
}

KelvaniDesktop::KelvaniDesktop(QObject *parent)
    : QObject(parent)
{
    // The User-Agent and the web-API bodies carry the version from the session values.
    Globals::setAppVersion(QCoreApplication::applicationVersion());
    startCore();
    // Sizes first, then the language, before any window: the fonts and the theme's style
    // sheet read both.
    initScaleFactor();
    initConversationFilterBaseCount();
    LanguageManager::instance()->initLanguage();
    // The text tables, before any text is laid out: the known domains first, then the emoji.
    DomainValidator::instance()->init();
    EmojiManager::instance()->init();

    ThemeHandler *theme = ThemeHandler::instance();
    m_window = std::make_unique<QLabel>();
    m_window->setStyleSheet(theme->styleSheet());
    connect(theme, &ThemeHandler::cssUpdated, m_window.get(), [this] {
        m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    });
    m_window->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_window->setWindowTitle(QCoreApplication::applicationName());
    m_window->setText(QCoreApplication::applicationName());
    m_window->setAlignment(Qt::AlignCenter);
    m_window->resize(scale(kWindowWidth), scale(kWindowHeight));
    m_window->show();
    if (m_signedIn) {
        QTimer::singleShot(kCoreStartDelayMs, m_core, &KelvaniDesktopCore::startLoading);
    } else {
        // The sign-in wizard starts from the default preferences, in their language.
        *Globals::mainSettingsInstance() = MainSettings();
        LanguageManager::instance()->initLanguage();
    }
}

KelvaniDesktop::~KelvaniDesktop() = default;

QWidget *KelvaniDesktop::window() const
{
    return m_window.get();
}

void KelvaniDesktop::onReceivedMessage(quint32 instanceId, const QByteArray &message)
{
    emit receivedMessage(instanceId, message);
    if (raisesWindow(message))
        raiseWindow();
}

void KelvaniDesktop::updateIsAvailable(const QString &appVersion, bool forceUpdate, const QString &updateDes)
{
    Q_UNUSED(appVersion);
    Q_UNUSED(forceUpdate);
    Q_UNUSED(updateDes);
}

void KelvaniDesktop::webSiteupdateIsAvailable()
{
}

void KelvaniDesktop::startCore()
{
    m_core = new KelvaniDesktopCore;
    m_coreThread = new QThread;
    m_coreThread->setObjectName(QStringLiteral("core"));
    m_core->moveToThread(m_coreThread);
    connect(m_core, &KelvaniDesktopCore::loadingFinished, this, &KelvaniDesktop::coreLoadingFinished);
    connect(this, &KelvaniDesktop::initializeCore, m_core, &KelvaniDesktopCore::onInitialize);
    m_coreThread->start();
    // The core thread is idle until the timers below fire, so the check runs alone.
    m_signedIn = KelvaniDesktopCore::checkLoginStatus();
    QTimer::singleShot(kCoreStartDelayMs, m_core, &KelvaniDesktopCore::setRandomSeed);
}

void KelvaniDesktop::coreLoadingFinished(QXmppClient::State state)
{
    Q_UNUSED(state);
    emit initializeCore();
}

void KelvaniDesktop::aboutToQuit()
{
    // The core and its objects are kept to the end of the process; only its event loop
    // ends, so nothing runs on that thread while the process tears down.
    if (m_coreThread) {
        m_coreThread->quit();
        m_coreThread->wait(kCoreStopWaitMs);
    }
}

void KelvaniDesktop::raiseWindow()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
