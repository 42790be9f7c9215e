#include "app/ApplicationIdentity.h"
#include "app/StartupMetaTypes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "model/conversation/ConversationFilter.h"
#include "kit/PopUpWarning.h"
#include "managers/chats/Chat.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/LevelDbStore.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "shell/KelvaniDesktop.h"
#include "shell/LinuxDesktop.h"
#include "shell/MessengerMainWindow.h"
#include "signin/Register.h"
#include "startup/KelvaniDesktopCore.h"
#include "support/WebApiServerRig.h"
#include "support/XvfbRun.h"
#include "webapi/ApiKeys.h"

#include <QDirIterator>
#include <QNetworkProxy>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Replies cross the core thread; a loaded machine may take a while.
constexpr int kCoreWaitMs = 20000;

QString storedLanguage()
{
    QJsonObject stored;
    MainSettings settings;
    if (!SettingsStore::instance()->loadMainSettings(stored) || !settings.fromDBJson(stored))
        return QString();
    return settings.language();
}

QStringList lookupKeys(const WebApiServerRig &rig)
{
    QStringList keys;
    for (const RecordedRequest &request : rig.server.requestsTo("/lookup/"))
        keys << request.json().value(ApiKeys::Key).toString();
    return keys;
}

} // namespace

class tst_KelvaniDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void proxyFromPreferences_data();
    void proxyFromPreferences();
    void baseCountFromTallestScreen();
    void startWithoutSessionShowsWizard();
    void damagedSignInRecordIsToldAndTheHistoryKept_data();
    void damagedSignInRecordIsToldAndTheHistoryKept();
    void anEndedRunLeavesNoCoreBehind_data();
    void anEndedRunLeavesNoCoreBehind();
    void signedInStartLoadsOnCoreThread();
    void raisingTheWindow_data();
    void raisingTheWindow();
    void channelLinkRaisesAndLooksUp();
    void serverResetCutsWindowOff();
    void windowClassMatchesEntry();
    // Last: the event loop ends once per process.
    void trayExitEndsTheRun();

private:
    std::unique_ptr<WebApiServerRig> m_rig;
    std::unique_ptr<KelvaniDesktop> m_desktop;
};

void tst_KelvaniDesktop::initTestCase()
{
    ApplicationIdentity::apply();
    registerStartupMetaTypes();
    m_rig = std::make_unique<WebApiServerRig>();
    QVERIFY(m_rig->isReady());
}

void tst_KelvaniDesktop::cleanupTestCase()
{
    m_desktop.reset();
}

void tst_KelvaniDesktop::proxyFromPreferences_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("appliedType");
    QTest::addColumn<int>("appliedPort");
    QTest::newRow("SOCKS 5 with the stored -1: port 0") << int(QNetworkProxy::Socks5Proxy) << -1
                                                        << int(QNetworkProxy::Socks5Proxy) << 0;
    QTest::newRow("HTTP on its port") << int(QNetworkProxy::HttpProxy) << 8080 << int(QNetworkProxy::HttpProxy) << 8080;
    QTest::newRow("a port past 65535 does not wrap") << int(QNetworkProxy::HttpProxy) << 65536
                                                     << int(QNetworkProxy::HttpProxy) << 0;
    // Qt's own choice stays as it was.
    QTest::newRow("no proxy leaves Qt's alone") << int(QNetworkProxy::NoProxy) << 1080
                                                << int(QNetworkProxy::FtpCachingProxy) << 21;
}

void tst_KelvaniDesktop::proxyFromPreferences()
{
    QFETCH(int, type);
    QFETCH(int, port);
    QFETCH(int, appliedType);
    QFETCH(int, appliedPort);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::FtpCachingProxy, QStringLiteral("before"), 21));
    MainSettings settings;
    settings.setProxyType(type);
    settings.setProxyHostName(QStringLiteral("proxy.example"));
    settings.setProxyPort(port);
    KelvaniDesktop::applyProxy(settings);
    const QNetworkProxy applied = QNetworkProxy::applicationProxy();
    QCOMPARE(int(applied.type()), appliedType);
    QCOMPARE(int(applied.port()), appliedPort);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// Two screens 1080 and 1440 high, entries 60 high: the tallest shows 24, and two spare.
void tst_KelvaniDesktop::baseCountFromTallestScreen()
{
    KelvaniDesktop::initConversationFilterBaseCount({QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1440)});
    QCOMPARE(ConversationFilter::baseCount(), 26);
}

// Without a session the preferences are reset and stored, and the wizard opens; update
// notices find no window and are dropped.
void tst_KelvaniDesktop::startWithoutSessionShowsWizard()
{
    SettingsStore::instance()->removeAll();
    SettingsStore::instance()->saveSettings();
    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    KelvaniDesktop desktop;
    QVERIFY(!desktop.isSignedIn());
    QVERIFY(!desktop.mainWindow());
    QVERIFY(desktop.signInWizard());
    QVERIFY(QTest::qWaitForWindowExposed(desktop.signInWizard()));
    QCOMPARE(Globals::mainSettingsInstance()->language(), LanguageManager::kDefaultWord);
    QTRY_COMPARE_WITH_TIMEOUT(storedLanguage(), LanguageManager::kDefaultWord, kCoreWaitMs);
    desktop.updateIsAvailable(QStringLiteral("9.9.9"), true, QStringLiteral("new"));
    desktop.webSiteupdateIsAvailable();
    QVERIFY(!desktop.mainWindow());
}

void tst_KelvaniDesktop::damagedSignInRecordIsToldAndTheHistoryKept_data()
{
    QTest::addColumn<bool>("wholeStore");
    QTest::newRow("the sign-in record unreadable") << false;
    QTest::newRow("the whole settings store damaged") << true;
}

// A settings store whose sign-in record cannot be read opens the wizard with words: the
// sign-in record was damaged, sign in again, the history stays (and it does: a chat stored
// before is there still). The new sign-in can be stored, also where the whole store was
// damaged (it is set aside for a new one).
void tst_KelvaniDesktop::damagedSignInRecordIsToldAndTheHistoryKept()
{
    QFETCH(bool, wholeStore);
    SettingsStore::instance()->removeAll();
    SettingsStore::deleteInstance();
    Message kept(MessageMajorType::SimpleChat, QStringLiteral("p1"), QStringLiteral("p1"), QStringLiteral("kept"));
    kept.setMessageId(QStringLiteral("kept-1"));
    kept.setSendTimeInGmt(1000);
    {
        Chat chat;
        chat.setChatId(QStringLiteral("p1"));
        QVERIFY(chat.addMessage(kept));
    }
    const QString settingsPath = DataBase::databasePath(QStringLiteral("settingsDataBase"), true);
    if (wholeStore) {
        // Records beside an index that is no index.
        LevelDbStore store;
        store.setFilePath(settingsPath);
        QVERIFY(store.open());
        QVERIFY(store.put("index", "not an index", LevelDbStore::ByteArray));
        QVERIFY(store.put("settings", "of someone"));
    } else {
        DataBase store;
        store.setDBName(QStringLiteral("settingsDataBase"), true);
        QVERIFY(store.putString(QStringLiteral("settingsObject"), QStringLiteral("{ not the settings")));
    }

    Globals::mainSettingsInstance()->setLanguage(LanguageManager::kEnglishWord);
    {
        KelvaniDesktop desktop;
        QVERIFY(!desktop.isSignedIn());
        QVERIFY(desktop.signInWizard());
        QVERIFY(QTest::qWaitForWindowExposed(desktop.signInWizard()));
        PopUpWarning *card = PopUpWarning::instance();
        QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), kCoreWaitMs);
        QCOMPARE(card->text(), KelvaniDesktop::signInRecordDamagedText());
        QVERIFY(card->text() != QLatin1String("_signInRecordDamaged"));
        card->okButtonPressed();
        SettingsStore::instance()->setSetting(QStringLiteral("Username"), QStringLiteral("u_again"));
        SettingsStore::instance()->saveSettings();
        desktop.aboutToQuit();
    }
    SettingsStore::deleteInstance();
    QString stored;
    QVERIFY(SettingsStore::instance()->getSetting(QStringLiteral("Username"), stored));
    QCOMPARE(stored, QStringLiteral("u_again"));
    QVERIFY(!SettingsStore::instance()->signInRecordDamaged());
    QCOMPARE(QFileInfo::exists(settingsPath + QStringLiteral(".damaged")), wholeStore);
    Chat chat;
    chat.setChatId(QStringLiteral("p1"));
    Message found;
    QVERIFY(chat.getMessage(QStringLiteral("kept-1"), found));
    QCOMPARE(found.messageBody(), QStringLiteral("kept"));
    SettingsStore::instance()->removeAll();
}

// A signed-in start shows the window first; the core then loads on its own thread, and each
// end of loading is answered by one initialisation.
void tst_KelvaniDesktop::signedInStartLoadsOnCoreThread()
{
    SettingsStore::instance()->removeAll();
    m_rig->seedSession();
    SettingsStore::instance()->saveSettings();
    m_desktop = std::make_unique<KelvaniDesktop>();
    KelvaniDesktop *desktop = m_desktop.get();
    QVERIFY(desktop->isSignedIn());
    QVERIFY(!desktop->signInWizard());
    QVERIFY(desktop->mainWindow() && desktop->mainWindow()->isVisible());
    QVERIFY(desktop->core()->thread() == desktop->coreThread());
    QThread *loadedOn = nullptr;
    const QMetaObject::Connection watch = connect(desktop->core(), &KelvaniDesktopCore::loadingFinished,
                                                  desktop->core(), [&loadedOn] { loadedOn = QThread::currentThread(); },
                                                  Qt::DirectConnection);
    QSignalSpy loaded(desktop->core(), &KelvaniDesktopCore::loadingFinished);
    QSignalSpy initialise(desktop, &KelvaniDesktop::initializeCore);
    QSignalSpy initialised(desktop->core(), &KelvaniDesktopCore::initializingFinished);
    QVERIFY(loaded.isEmpty());
    QVERIFY(initialised.wait(kCoreWaitMs));
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(initialise.size(), 1);
    disconnect(watch);
    QCOMPARE(loadedOn, desktop->coreThread());
}

void tst_KelvaniDesktop::anEndedRunLeavesNoCoreBehind_data()
{
    QTest::addColumn<bool>("threadEndsFirst");
    QTest::newRow("the run ends") << false;
    QTest::newRow("the core's thread had ended before the run") << true;
}

// A run that ends deletes its core, and with it every store the core held open: the next
// run in this process (a test's restart) opens the same stores, and a store still held
// would refuse it, leaving the next run without its chats. The deletion used to be asked
// of the core's thread after its quit, so a thread that had ended first (a loaded machine
// lets it) never deleted the core.
void tst_KelvaniDesktop::anEndedRunLeavesNoCoreBehind()
{
    QFETCH(bool, threadEndsFirst);
    SettingsStore::instance()->removeAll();
    m_rig->seedSession();
    SettingsStore::instance()->saveSettings();
    m_desktop = std::make_unique<KelvaniDesktop>();
    QVERIFY(m_desktop->isSignedIn());
    QSignalSpy initialised(m_desktop->core(), &KelvaniDesktopCore::initializingFinished);
    QVERIFY(initialised.wait(kCoreWaitMs));
    const QPointer<KelvaniDesktopCore> core = m_desktop->core();
    if (threadEndsFirst) {
        m_desktop->coreThread()->quit();
        QVERIFY(m_desktop->coreThread()->wait(kCoreWaitMs));
    }
    m_desktop.reset();
    QVERIFY(core.isNull());
}

void tst_KelvaniDesktop::raisingTheWindow_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("trayReason");
    QTest::addColumn<bool>("raised");
    const int none = -1;
    QTest::newRow("a later start's \"Raise\"") << QByteArray("Raise") << none << true;
    QTest::newRow("\"raise\" in lower case") << QByteArray("raise") << none << false;
    QTest::newRow("another text") << QByteArray("kelvani://other/1") << none << false;
    QTest::newRow("tray single click") << QByteArray() << int(QSystemTrayIcon::Trigger) << true;
    QTest::newRow("tray double click") << QByteArray() << int(QSystemTrayIcon::DoubleClick) << false;
    QTest::newRow("tray middle click") << QByteArray() << int(QSystemTrayIcon::MiddleClick) << false;
    QTest::newRow("tray context click") << QByteArray() << int(QSystemTrayIcon::Context) << false;
}

void tst_KelvaniDesktop::raisingTheWindow()
{
    QFETCH(QByteArray, message);
    QFETCH(int, trayReason);
    QFETCH(bool, raised);
    QVERIFY(m_desktop);
    MessengerMainWindow *window = m_desktop->mainWindow();
    window->hide();
    if (trayReason >= 0)
        emit window->trayIconClicked(QSystemTrayIcon::ActivationReason(trayReason));
    else
        m_desktop->onReceivedMessage(1, message);
    QCOMPARE(window->isVisible(), raised);
    window->show();
}

// A channel link from a later start raises the window and looks the channel up.
void tst_KelvaniDesktop::channelLinkRaisesAndLooksUp()
{
    QVERIFY(m_desktop);
    m_desktop->mainWindow()->hide();
    m_desktop->onReceivedMessage(1, "kelvani://channel/abc");
    QVERIFY(m_desktop->mainWindow()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(lookupKeys(*m_rig).contains(QStringLiteral("abc")), kCoreWaitMs);
}

// The server-ordered reset cuts the window's requests off; the theme handler's still go.
void tst_KelvaniDesktop::serverResetCutsWindowOff()
{
    QVERIFY(m_desktop);
    m_desktop->knockStart();
    emit m_desktop->mainWindow()->command(CMD_Lookup, QStringLiteral("fromWindow"));
    emit ThemeHandler::instance()->command(CMD_Lookup, QStringLiteral("fromTheme"));
    QTRY_VERIFY_WITH_TIMEOUT(lookupKeys(*m_rig).contains(QStringLiteral("fromTheme")), kCoreWaitMs);
    emit ThemeHandler::instance()->command(CMD_Lookup, QStringLiteral("again"));
    QTRY_VERIFY_WITH_TIMEOUT(lookupKeys(*m_rig).contains(QStringLiteral("again")), kCoreWaitMs);
    QVERIFY(!lookupKeys(*m_rig).contains(QStringLiteral("fromWindow")));
}

// On a real X server the window's class is the one the desktop entry names, so the desktop
// finds the running program's windows under its entry.
void tst_KelvaniDesktop::windowClassMatchesEntry()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        if (!XvfbRun::start(child, QStringLiteral("-screen 0 1280x800x24"), QCoreApplication::applicationFilePath(),
                            {QStringLiteral("windowClassMatchesEntry")}))
            QFAIL("xvfb-run is missing: run tools/setup/setup.sh");
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(child.exitCode() == 0, qPrintable(output));
        return;
    }
    MessengerMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("WM_CLASS")});
    QVERIFY2(xprop.waitForFinished(30000), "xprop is missing: run tools/setup/setup.sh");
    // WM_CLASS(STRING) = "instance", "class"
    const QStringList parts = QString::fromLocal8Bit(xprop.readAll()).trimmed().split(QLatin1Char('"'));
    QVERIFY2(parts.size() >= 4, qPrintable(parts.join(QLatin1Char('|'))));
    const QString windowClass = parts.at(3);
    const QStringList entry = LinuxDesktop::entryText(QStringLiteral("/opt/app/kel")).split(QLatin1Char('\n'));
    QVERIFY(entry.contains(QStringLiteral("StartupWMClass=") + windowClass));
}

// The tray's exit ends the run with code 0 and the core thread joined; nothing crashed.
void tst_KelvaniDesktop::trayExitEndsTheRun()
{
    QVERIFY(m_desktop);
    connect(qApp, &QCoreApplication::aboutToQuit, m_desktop.get(), &KelvaniDesktop::aboutToQuit);
    QTimer::singleShot(0, m_desktop->mainWindow(), [this] { emit m_desktop->mainWindow()->trayExit(); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(m_desktop->coreThread()->isFinished());
    const QString crashes = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/crashes");
    QVERIFY(!QDirIterator(crashes, {QStringLiteral("*.dmp")}, QDir::Files).hasNext());
}

QTEST_MAIN(tst_KelvaniDesktop)
#include "tst_kelvanidesktop.moc"
