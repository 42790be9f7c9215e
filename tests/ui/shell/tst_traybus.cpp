#include "model/conversation/NotificationMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "shell/WindowsNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";

NotificationMessage peerText(const QString &text)
{
    Message message(MessageMajorType::SimpleChat, QStringLiteral("u1"), QString(), text);
    message.setMinorType(MessageMinorType::Text);
    return NotificationMessage(message, QString(), QStringLiteral("Sara"));
}

// A private session bus for the test process, started before the application object so
// that everything in the process, Qt's tray included, uses it. The daemon is the test's
// child and is told to end with it, also when the test dies before its destructors run.
class PrivateSessionBus
{
public:
    bool start()
    {
        int told[2];
        if (::pipe(told) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(told[0]);
            const QByteArray fd = QByteArray::number(told[1]);
            const QByteArray printAddress = "--print-address=" + fd;
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", printAddress.constData(),
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(told[1]);
        if (m_pid < 0) {
            ::close(told[0]);
            return false;
        }
        QByteArray address;
        char chunk[256];
        ssize_t got = 0;
        while (!address.contains('\n') && (got = ::read(told[0], chunk, sizeof chunk)) > 0)
            address.append(chunk, got);
        ::close(told[0]);
        if (!address.contains('\n'))
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        return true;
    }
    ~PrivateSessionBus()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = 0;
};

PrivateSessionBus *s_bus = nullptr;

} // namespace

// The desktop's status-notifier watcher as a session-bus service of the test: whether a host
// is registered decides whether Qt hands balloons to the notification server, which reads
// the body as markup. On its own connection in the test's thread: while that thread waits
// in a call, the watcher cannot answer.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    explicit Watcher(bool host) : m_host(host) {}
    bool hostRegistered() const
    {
        ++m_reads;
        return m_host;
    }
    // How often the property was read: once for each question that reached the watcher.
    int reads() const { return m_reads; }

private:
    bool m_host;
    mutable int m_reads = 0;
};

class tst_TrayBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void balloonsWaitForNoBusCall();
    void theBusDecidesTheBackEnd_data();
    void theBusDecidesTheBackEnd();

private:
    // Registers a watcher on a second connection; none for an empty `host`.
    bool serveWatcher(bool host);
    // Asks the watcher from the program's own connection and waits for the answer: every
    // question asked before it on that connection has then reached the watcher.
    bool askedBefore();

    std::unique_ptr<Watcher> m_watcher;
};

void tst_TrayBus::initTestCase()
{
    if (!s_bus)
        QSKIP("dbus-daemon is missing: run tools/setup/setup.sh");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    Globals::mainSettingsInstance()->setNotificationPreviewEnabled(true);
}

void tst_TrayBus::cleanup()
{
    QDBusConnection watcherBus(QStringLiteral("watcher"));
    watcherBus.unregisterService(QLatin1String(kWatcherService));
    watcherBus.unregisterObject(QLatin1String(kWatcherPath));
    m_watcher.reset();
}

bool tst_TrayBus::serveWatcher(bool host)
{
    QDBusConnection watcherBus =
            QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                          QStringLiteral("watcher"));
    m_watcher = std::make_unique<Watcher>(host);
    return watcherBus.registerObject(QLatin1String(kWatcherPath), m_watcher.get(), QDBusConnection::ExportAllProperties)
           && watcherBus.registerService(QLatin1String(kWatcherService));
}

bool tst_TrayBus::askedBefore()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QLatin1String(kWatcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
    QDBusPendingCallWatcher marker(QDBusConnection::sessionBus().asyncCall(get));
    QSignalSpy answered(&marker, &QDBusPendingCallWatcher::finished);
    return answered.wait(10000) && !marker.isError();
}

// A notification goes to the desktop at once: the tray asked the bus once, without
// waiting, when it was made, and no balloon waits for a bus call (which the watcher, busy
// here as a desktop's often is, would answer only at the call's time-out). Counted, not
// timed: every question that reached the watcher read its property once.
void tst_TrayBus::balloonsWaitForNoBusCall()
{
    QVERIFY(serveWatcher(true));
    WindowsNotification tray;
    int shown = 0;
    tray.setPresenter([&shown](const QString &, const QString &) { ++shown; });
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5; ++i)
        tray.showNotification(peerText(QStringLiteral("hello")));
    QCOMPARE(shown, 5);
    // A balloon that waited for the busy watcher would have waited for a call's time-out.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(askedBefore());
    // The tray's one question when it was made, and the test's own.
    QCOMPARE(m_watcher->reads(), 2);
}

void tst_TrayBus::theBusDecidesTheBackEnd_data()
{
    QTest::addColumn<QString>("watcher");
    QTest::addColumn<QString>("handedOver");
    QTest::newRow("a host registered: the notification server reads markup")
            << QStringLiteral("host") << QStringLiteral("&lt;b&gt;hi&lt;/b&gt;");
    QTest::newRow("a watcher without a host: Qt's own balloon") << QStringLiteral("no host") << QStringLiteral("<b>hi</b>");
    QTest::newRow("no watcher at all: Qt's own balloon") << QString() << QStringLiteral("<b>hi</b>");
}

// Once the bus has answered, a peer's text reaches the desktop as its back end must be
// given it: escaped for the notification server, as it stands for Qt's own balloon.
void tst_TrayBus::theBusDecidesTheBackEnd()
{
    QFETCH(QString, watcher);
    QFETCH(QString, handedOver);
    if (!watcher.isEmpty())
        QVERIFY(serveWatcher(watcher == QLatin1String("host")));
    WindowsNotification tray;
    QString last;
    tray.setPresenter([&last](const QString &, const QString &text) { last = text; });
    const auto shows = [&] {
        tray.showNotification(peerText(QStringLiteral("<b>hi</b>")));
        return last == handedOver;
    };
    QTRY_VERIFY(shows());
}

int main(int argc, char *argv[])
{
    PrivateSessionBus bus;
    if (bus.start())
        s_bus = &bus;
    QApplication application(argc, argv);
    tst_TrayBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traybus.moc"
