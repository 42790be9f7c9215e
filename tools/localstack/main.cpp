// Starts the local service stack and the client against it, for trying the client without
// the real service:
//   kelvani-localstack --dir <stack folder> --client <kelvani-desktop> [--fresh] [--two]
//   kelvani-localstack --dir <stack folder> --no-client [--environment <file>]
// The stack folder is kept between runs (--fresh starts it over); the client runs with its
// own HOME and XDG folders inside it. Without --two the stack's answering peer plays the
// second account; with --two a second client does. A client that ends to start again (a
// language, font or scale change, a logout) is started again by the launcher. When every
// client has exited, or on Ctrl+C or SIGTERM, the clients, the peer, the test server and
// prosody are ended by their process ids; if this process is killed outright, the system
// ends them. With --environment, once the stack is up, the first account's client
// environment (the variables the stack sets, as NAME=value lines) is written to the file,
// for a client started by other means (the start-up measurement).
#include "localstack/LocalStack.h"
#include "platform/ConsoleLog.h"
#include "platform/Logger.h"
#include "testserver/LocalStackDemo.h"
#include "testserver/LocalStackFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};
// What a client's event loop ends with when the program must start again.
constexpr int kRestartExitCode = 1;

void onSignal(int)
{
    const char byte = 1;
    // Only the pipe: the loop does the stopping.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

// Only a folder the stack made (its stack file, or nothing at all) is wiped: a mistyped
// --dir must never empty someone's own folder.
bool wipeStackFolder(const QString &path, QTextStream &err)
{
    QDir dir(path);
    if (!dir.exists())
        return true;
    if (!dir.exists(LocalStackFile::kFileName) && !dir.isEmpty()) {
        err << "not wiping " << path << ": it is not a stack folder (no " << LocalStackFile::kFileName << ")\n";
        return false;
    }
    return dir.removeRecursively();
}

// The variables the stack sets for its first account's client, those that differ from this
// process's own, one NAME=value line each.
bool writeEnvironment(const QString &path, const LocalStack &stack, QTextStream &err)
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    const QProcessEnvironment client = stack.clientEnvironment(LocalStack::First);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        err << "kelvani-localstack: cannot write " << path << '\n';
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const QString &name : client.keys()) {
        if (!own.contains(name) || own.value(name) != client.value(name))
            file.write((name + QLatin1Char('=') + client.value(name) + QLatin1Char('\n')).toUtf8());
    }
    return file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The client against a private prosody and the local test server."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("The stack folder."), QStringLiteral("folder"));
    const QCommandLineOption clientOption(QStringLiteral("client"), QStringLiteral("The client program."),
                                          QStringLiteral("program"));
    const QCommandLineOption freshOption(QStringLiteral("fresh"), QStringLiteral("Start the stack folder over."));
    const QCommandLineOption twoOption(QStringLiteral("two"),
                                       QStringLiteral("A second client as the second account instead of the peer."));
    const QCommandLineOption noClientOption(QStringLiteral("no-client"),
                                            QStringLiteral("Start the stack and the peer only, until interrupted."));
    const QCommandLineOption environmentOption(
            QStringLiteral("environment"), QStringLiteral("Once up, write the first account's client environment here."),
            QStringLiteral("file"));
    parser.addOptions({dirOption, clientOption, freshOption, twoOption, noClientOption, environmentOption});
    parser.process(app);
    if (!parser.isSet(dirOption) || (!parser.isSet(clientOption) && !parser.isSet(noClientOption))) {
        err << "kelvani-localstack: --dir and --client are needed\n";
        return 2;
    }
    const QString folder = QDir(parser.value(dirOption)).absolutePath();
    if (parser.isSet(freshOption) && !wipeStackFolder(folder, err))
        return 1;

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);

    QElapsedTimer clock;
    clock.start();
    LocalStack stack(folder);
    // What the test server and the peer print (every request, every echo) goes to a log in
    // the stack folder; the console keeps the codes and what the user needs.
    QFile log(folder + QStringLiteral("/stack.log"));
    QTextStream logStream(&log);
    const auto logLine = [&log, &logStream](const QString &line) {
        if (log.isOpen() || (QDir().mkpath(QFileInfo(log).path()) && log.open(QIODevice::WriteOnly | QIODevice::Append)))
            logStream << line << Qt::endl;
    };
    QObject::connect(&stack, &LocalStack::serverLine, &app, logLine);
    QObject::connect(&stack, &LocalStack::peerLine, &app, logLine);
    QObject::connect(&stack, &LocalStack::activationCodePrinted, &app,
                     [&out](const QString &number, const QString &code) {
                         out << "\n    activation code for " << number << ": " << code << "\n\n" << Qt::flush;
                     });
    QObject::connect(&stack, &LocalStack::childEnded, &app, [&err](const QString &name, int code) {
        err << "kelvani-localstack: " << name << " ended (" << code << ")\n" << Qt::flush;
    });
    if (!stack.prepare()) {
        err << "kelvani-localstack: " << stack.errorString() << '\n';
        return 1;
    }
    const bool two = parser.isSet(twoOption);
    std::vector<std::unique_ptr<QProcess>> clients;
    int running = 0;
    bool stopping = false;
    const auto stopAll = [&](int exitCode) {
        stopping = true;
        for (const auto &client : clients) {
            if (client->state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(client->processId()), SIGTERM);
            if (!client->waitForFinished(5000)) {
                ::kill(pid_t(client->processId()), SIGKILL);
                client->waitForFinished(5000);
            }
        }
        stack.stop();
        app.exit(exitCode);
    };
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        out << "stopping the local stack\n" << Qt::flush;
        stopAll(0);
    });

    // A client starts in its HOME: a path given from here is made absolute first.
    const QString clientProgram = QFileInfo(parser.value(clientOption)).absoluteFilePath();
    // A client that ends with the restart code (a language, font or scale change, a logout)
    // is started again here, in the stack's environment; the servers stay up until the last
    // client has ended otherwise.
    std::function<bool(LocalStack::Account)> startClient;
    startClient = [&](LocalStack::Account account) {
        auto client = std::make_unique<QProcess>();
        QProcess *process = client.get();
        QProcessEnvironment environment = stack.clientEnvironment(account);
        // The client's warnings (a refused reply, record or sender) go to its log here.
        environment.insert(QLatin1String(ConsoleLog::kLevelVariable), Logger::levelName(Logger::Warning));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(stack.clientHome(account));
        // The client's own log stays out of the console, where the codes appear; each start
        // is named in it, so that what follows reads as one run's.
        const QString clientLog = stack.clientHome(account) + QStringLiteral("/client.log");
        QFile startLine(clientLog);
        if (startLine.open(QIODevice::WriteOnly | QIODevice::Append))
            startLine.write(QStringLiteral("---- %1 started %2 as %3\n")
                                    .arg(QFileInfo(clientProgram).fileName(),
                                         QDateTime::currentDateTime().toString(Qt::ISODate),
                                         LocalStack::displayName(account))
                                    .toUtf8());
        startLine.close();
        process->setStandardOutputFile(clientLog, QIODevice::Append);
        process->setStandardErrorFile(clientLog, QIODevice::Append);
        QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &app,
                         [&, account](int code, QProcess::ExitStatus status) {
                             const bool restart = status == QProcess::NormalExit && code == kRestartExitCode
                                                  && !stopping;
                             out << "client of " << LocalStack::displayName(account)
                                 << (restart ? " restarts" : " exited") << " (" << code << ")\n" << Qt::flush;
                             if (restart && startClient(account))
                                 return;
                             if (--running == 0 && !stopping)
                                 stopAll(0);
                         });
        QString error;
        const bool started = LocalStack::startTied(*process, clientProgram, {}, &error);
        if (!started)
            err << "kelvani-localstack: the client did not start: " << error << '\n';
        clients.push_back(std::move(client));
        return started;
    };
    if (!parser.isSet(noClientOption)) {
        const QList<LocalStack::Account> accounts =
                two ? QList<LocalStack::Account>{LocalStack::First, LocalStack::Second}
                    : QList<LocalStack::Account>{LocalStack::First};
        for (const LocalStack::Account account : accounts) {
            if (!startClient(account)) {
                stopAll(1);
                return 1;
            }
            ++running;
        }
    }
    // The servers come up while the clients start: a client's first requests wait for them.
    QObject::connect(&stack, &LocalStack::startFailed, &app, [&](const QString &error) {
        err << "kelvani-localstack: " << error << '\n' << Qt::flush;
        stopAll(1);
    });
    QObject::connect(&stack, &LocalStack::started, &app, [&] {
        if (parser.isSet(environmentOption) && !writeEnvironment(parser.value(environmentOption), stack, err)) {
            stopAll(1);
            return;
        }
        out << "local stack in " << folder << " up in " << clock.elapsed() << " ms (web API " << stack.webApiUrl()
            << ")\n"
            << "  sign in with any number (e.g. " << LocalStack::nationalNumber(LocalStack::First) << " after +98) as "
            << LocalStack::displayName(LocalStack::First) << "; " << LocalStack::nationalNumber(LocalStack::Second)
            << " signs in as " << LocalStack::displayName(LocalStack::Second) << "\n"
            << "  the activation code appears here\n"
            << "  demo conversations: the chat with " << LocalStack::displayName(LocalStack::Second);
        for (const QString &line : LocalStackDemo::conversationLines())
            out << ", " << line;
        out << "\n";
        if (!two)
            out << "  " << LocalStack::displayName(LocalStack::Second)
                << " echoes each text, in the group too; the words picture, file and voice bring those, slow a file"
                   " that stalls, long a text longer than a message may be\n";
        out << "  to stop: quit the client from the tray's menu or press Ctrl+C here\n" << Qt::flush;
    });
    // From inside the loop, so that even a failure at once ends it.
    QTimer::singleShot(0, &stack, [&stack, two] { stack.startInBackground(two ? LocalStack::BotsOnly : LocalStack::AnsweringPeer); });
    const int code = app.exec();
    stack.stop();
    return code;
}
