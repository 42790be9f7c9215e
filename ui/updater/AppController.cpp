#include "updater/AppController.h"

#include "updater/UpdateMarker.h"
#include "webapi/RestartHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

const QString kUpdateModeArgument = QStringLiteral("UpdateMode");
const QString kUpdaterFileName = QStringLiteral("/a.exe");
// Gives a program started by the previous run's exit code time to let go of the instance.
constexpr unsigned long kStartDelayMs = 200;
// Set for every program this one starts as it ends; only such a start waits.
const char *const kFollowUpVariable = "KELVANI_FOLLOW_UP";
constexpr int kUpdateModeArgumentCount = 3;
constexpr qint64 kCopyChunkBytes = 1 << 16;

AppController::ProcessStarter &processStarter()
{
    static AppController::ProcessStarter starter;
    return starter;
}

bool copyContents(QFile &source, QFile &target)
{
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kCopyChunkBytes);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size())
            return false;
    }
    return target.flush() && ::fsync(target.handle()) == 0;
}

} // namespace

bool AppController::handleUpdateMode(int &argc, char **argv)
{
    // A start by the user has no previous run to wait for.
    if (qEnvironmentVariableIsSet(kFollowUpVariable)) {
        qunsetenv(kFollowUpVariable);
        QThread::msleep(kStartDelayMs);
    }
    if (argc != kUpdateModeArgumentCount || QString::fromUtf8(argv[1]) != kUpdateModeArgument)
        return false;
    return replaceOldExecutable(argc, argv);
}

bool AppController::replaceOldExecutable(int &argc, char **argv)
{
    if (argc != kUpdateModeArgumentCount)
        return false;
    const QString self = QFile::decodeName(argv[0]);
    const QString oldExecutable = QDir::cleanPath(QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath());
    // Only the executable the updater named for this very program is replaced, never a
    // path the command line happens to carry.
    if (oldExecutable != UpdateMarker::verifiedTarget(self))
        return false;
    if (!installExecutable(self, oldExecutable))
        return false;
    UpdateMarker::remove(self);
    startDetached(oldExecutable, {});
    return true;
}

bool AppController::installExecutable(const QString &source, const QString &target)
{
    QFile input(source);
    if (target.isEmpty() || !QFileInfo(source).isFile() || !input.open(QIODevice::ReadOnly))
        return false;
    return replaceAtomically(target, [&input](QFile &output) { return copyContents(input, output); });
}

bool AppController::writeExecutable(const char *data, qint64 size, const QString &target)
{
    return replaceAtomically(target, [data, size](QFile &output) {
        return output.write(data, size) == size && output.flush() && ::fsync(output.handle()) == 0;
    });
}

bool AppController::replaceAtomically(const QString &target, const std::function<bool(QFile &)> &fill)
{
    if (target.isEmpty())
        return false;
    const QFileInfo targetInfo(target);
    QTemporaryFile output(targetInfo.absoluteDir().filePath(targetInfo.fileName() + QStringLiteral(".XXXXXX")));
    if (!output.open() || !fill(output))
        return false;
    if (!output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    // rename(2) replaces the old file in one step; QFile::rename refuses an existing target.
    if (std::rename(QFile::encodeName(output.fileName()).constData(),
                    QFile::encodeName(targetInfo.absoluteFilePath()).constData()) != 0)
        return false;
    output.setAutoRemove(false);
    return true;
}

void AppController::processAppReturnCode(int code)
{
    switch (code) {
    case ExitRestart:
        // A launcher that restarts the program itself keeps it among its children.
        if (!parentRestarts())
            startDetached(QCoreApplication::applicationFilePath(), {});
        break;
    case ExitUpdate:
        runExtractedExeFileOnUpdateMode();
        break;
    default:
        break;
    }
}

bool AppController::parentRestarts()
{
    return qEnvironmentVariableIsSet(RestartHook::kParentRestartsVariable);
}

void AppController::runExtractedExeFileOnUpdateMode()
{
    runExtractedExeFileOnUpdateMode(updaterFilePath(), QCoreApplication::applicationFilePath());
}

void AppController::runExtractedExeFileOnUpdateMode(const QString &updateProgram, const QString &installedProgram)
{
    // Without the updater's word for this program the update is not run: the program
    // starts again as it is.
    if (UpdateMarker::verifiedTarget(updateProgram) != QDir::cleanPath(installedProgram)) {
        startDetached(installedProgram, {});
        return;
    }
    startDetached(updateProgram, {kUpdateModeArgument, installedProgram});
}

void AppController::exitForRestart()
{
    exitLater(ExitRestart);
}

void AppController::exitForUpdate()
{
    exitLater(ExitUpdate);
}

QString AppController::updaterFilePath()
{
    return QCoreApplication::applicationDirPath() + kUpdaterFileName;
}

void AppController::setProcessStarter(ProcessStarter starter)
{
    processStarter() = std::move(starter);
}

void AppController::exitLater(int code)
{
    // Callers on the core thread must not touch the GUI thread's event loop directly: the
    // request is queued to the application object and runs on its thread.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

bool AppController::startDetached(const QString &program, const QStringList &arguments)
{
    // Every program started here follows this run's end and must give it time to go.
    qputenv(kFollowUpVariable, "1");
    if (processStarter())
        return processStarter()(program, arguments);
    return QProcess::startDetached(program, arguments);
}
