/*
 * Keeps one replaceable restart action for the whole process and runs it on request; while none is
 * set, a request queues an exit of the application with code 1.
 */
#include "webapi/RestartHook.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

const int kRestartExitCode = 1;

struct Hook {
    QMutex lock;
    std::function<void()> action;
};

Hook &hook()
{
    static Hook instance;
    return instance;
}

void exitForRestart()
{
    if (QCoreApplication *app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(kRestartExitCode); },
                                  Qt::QueuedConnection);
    }
}

} // namespace

namespace RestartHook {

const char kParentRestartsVariable[] = "KELVANI_RESTART_BY_PARENT";

void request()
{
    // Copied under the lock but run after its release: the mutex is not recursive, so an action
    // that calls setAction() would otherwise deadlock.
    std::function<void()> action;
    {
        QMutexLocker locker(&hook().lock);
        action = hook().action;
    }
    if (action)
        action();
    else
        exitForRestart();
}

void setAction(const std::function<void()> &action)
{
    QMutexLocker locker(&hook().lock);
    hook().action = action;
}

} // namespace RestartHook
