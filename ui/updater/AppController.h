#pragma once

#include <QString>
#include <QFile>
#include <QStringList>
#include <functional>

// The update hand-off and the exit-code protocol of the run: how the GUI event loop ends
// (restart, update) and what main starts afterwards. Stateless; callable from any thread.
class AppController
{
public:
    enum ExitCode { ExitQuit = 0, ExitRestart = 1, ExitUpdate = 10 };

    // Starts a program detached; true when it started.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

    // Waits 200 ms when a previous run started this one, then with exactly "UpdateMode"
    // and a path runs the update relay. True when the relay replaced the old executable
    // (the process then ends).
    static bool handleUpdateMode(int &argc, char **argv);
    // The update relay: puts argument 0 (this program) in place of argument 2 and starts
    // it, only when the updater's marker beside this program names argument 2.
    static bool replaceOldExecutable(int &argc, char **argv);
    // Copies source beside target, makes it executable by the owner only and renames it
    // over target, so target is always either the old or the new program.
    static bool installExecutable(const QString &source, const QString &target);
    // The same for a program held in memory.
    static bool writeExecutable(const char *data, qint64 size, const QString &target);

    static void processAppReturnCode(int code);
    // Whether a launcher restarts the program itself (`RestartHook::kParentRestartsVariable`):
    // then a restart starts nothing and the process ends with the restart code.
    static bool parentRestarts();
    // Starts the update program in update mode when the updater verified it for this
    // program; otherwise starts this program again.
    static void runExtractedExeFileOnUpdateMode();
    static void runExtractedExeFileOnUpdateMode(const QString &updateProgram, const QString &installedProgram);
    static void exitForRestart();
    static void exitForUpdate();
    static QString updaterFilePath();

    // Replaces how programs are started (tests); an empty starter restores the real one.
    static void setProcessStarter(ProcessStarter starter);

private:
    static void exitLater(int code);
    static bool startDetached(const QString &program, const QStringList &arguments);
    // Fills a temporary file beside target, makes it executable by the owner only and
    // renames it over target.
    static bool replaceAtomically(const QString &target, const std::function<bool(QFile &)> &fill);
};
