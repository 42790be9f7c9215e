// Usage:
//   kelvani-testprogram UpdateMode <old executable>   runs the update relay as this program
//   kelvani-testprogram crash <dump folder> <how>      dies with the crash handler installed;
//                                                      how: segv, abort, overflow
//   kelvani-testprogram scale                          prints the screen's logical DPI and the
//                                                      interface scale factor start-up computes
//   kelvani-testprogram theme <stored theme state>     starts the theme handler as a start with that
//                                                      "_themeState" would; prints the state and
//                                                      the primary colour it shows
//   kelvani-testprogram chatqueue <app name> <user> <peer>
//                                                      runs the messaging manager of `user`, as
//                                                      the application `app name` (its data
//                                                      folder), on the stored chat-server record;
//                                                      prints "ready" once connected and
//                                                      calibrated; for each "send <id>" line on
//                                                      its input queues a text to `peer` and
//                                                      prints "queued <id>" when it is in
//                                                      flight; ends only when killed
//   kelvani-testprogram echopeer <stack file>          the local service stack's answering peer:
//                                                      the messaging manager signed in as the
//                                                      stack's second account; prints "ready"
//                                                      once connected and calibrated; answers
//                                                      each text with the same text, sends its
//                                                      seen receipt and prints "echoed <id>";
//                                                      ends when terminated
//   kelvani-testprogram echopeer <stack file> bots     the stack's demo bots alone, for a stack
//                                                      whose second account a client plays
//   kelvani-testprogram                                records that it ran: appends its own path
//                                                      to the file named by KELVANI_TESTPROGRAM_MARKER
#include "EchoPeer.h"

#include "app/ApplicationIdentity.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "managers/messaging/XMPPManager.h"
#include "model/message/MessageEnums.h"
#include "platform/CrashHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "testserver/LocalStackFile.h"
#include "updater/AppController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>

#include <csignal>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kUsageError = 2;
constexpr int kRelayRefused = 3;

volatile int *g_nowhere = nullptr;

int recurseForever(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth == std::numeric_limits<int>::max())
        return 0;
    return recurseForever(depth + 1) + frame[0];
}

int crash(const char *folder, const char *how)
{
    ApplicationIdentity::apply();
    if (!CrashHandler::instance().init(QString::fromLocal8Bit(folder)))
        return kUsageError;
    if (std::strcmp(how, "segv") == 0)
        return *g_nowhere;
    if (std::strcmp(how, "abort") == 0)
        std::abort();
    if (std::strcmp(how, "overflow") == 0)
        return recurseForever(0);
    return kUsageError;
}

int recordRun(const char *ownPath)
{
    QFile marker(qEnvironmentVariable("KELVANI_TESTPROGRAM_MARKER"));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Append))
        return kUsageError;
    marker.write(QByteArray(ownPath) + '\n');
    return 0;
}

// As the program starts: Qt's own scaling off, then the kit's factor from the screen.
int printScale(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    QApplication application(argc, argv);
    initScaleFactor();
    std::printf("%g %g %d\n", QGuiApplication::primaryScreen()->logicalDotsPerInch(), uiScaleFactor,
                autoScalePercent());
    return 0;
}

int printTheme(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Globals::mainSettingsInstance()->setThemeState(QString::fromUtf8(argv[2]));
    const ThemeHandler *theme = ThemeHandler::instance();
    std::printf("%s %s\n", qPrintable(theme->themeState()),
                qPrintable(theme->getColor(QStringLiteral("primary_color")).name()));
    return 0;
}

void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int runChatQueue(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[2]));
    const QString user = QString::fromLocal8Bit(argv[3]);
    const QString peer = QString::fromLocal8Bit(argv[4]);
    Globals::setUserName(user);
    XMPPManager xmpp;
    xmpp.startLoading();
    QObject::connect(&xmpp.calibrator(), &DateTimeCalibrator::calibrationEnded, [] { printLine(QStringLiteral("ready")); });
    if (!xmpp.connectToServerUsingCredentials())
        return kUsageError;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return kUsageError;
    QSocketNotifier lines(0, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, [&] {
        const QStringList words = QString::fromUtf8(input.readLine()).simplified().split(QLatin1Char(' '));
        if (words.size() != 2 || words.first() != QLatin1String("send"))
            return;
        Message message(MessageMajorType::SimpleChat, user, peer, QStringLiteral("text of ") + words.last());
        message.setMessageId(words.last());
        xmpp.sendMessage(message);
        if (xmpp.currentMessageId() == words.last())
            printLine(QStringLiteral("queued ") + words.last());
    });
    return application.exec();
}

int runEchoPeer(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QJsonObject stack = LocalStackFile::read(QString::fromLocal8Bit(argv[2]));
    // The media it answers with are made in its own HOME.
    const bool botsOnly = argc == 4 && std::strcmp(argv[3], LocalStackFile::kBotsOnlyArgument) == 0;
    EchoPeer peer(stack, QDir::homePath() + QStringLiteral("/echopeer"),
                  botsOnly ? EchoPeer::Mode::BotsOnly : EchoPeer::Mode::AccountAndBots);
    if (!peer.start())
        return kUsageError;
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "echopeer") == 0)
        return runEchoPeer(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "chatqueue") == 0)
        return runChatQueue(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "crash") == 0)
        return crash(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "theme") == 0)
        return printTheme(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "scale") == 0)
        return printScale(argc, argv);
    if (argc == 1)
        return recordRun(argv[0]);
    return AppController::handleUpdateMode(argc, argv) ? 0 : kRelayRefused;
}
