/*
 * Tunes the C library's allocator and hands free heap pages back to the system. The two mallopt()
 * calls belong at start; later, giveBackFreePagesWhenQuiet() leads through a single-shot timer to
 * giveBackFreePages(), which queues a pool task. That task runs the registered releasers before it
 * trims, so the memory they free can go back too.
 */
#include "platform/HeapReturn.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <vector>

#include <malloc.h>

namespace {

struct Releasers {
    QMutex mutex;
    std::vector<void (*)()> functions;
};

// Never destroyed: a pool thread may still run them while the process ends.
Releasers &releasers()
{
    static Releasers *all = new Releasers;
    return *all;
}

void runReleasers()
{
    Releasers &all = releasers();
    std::vector<void (*)()> functions;
    {
        QMutexLocker lock(&all.mutex);
        // Copied so that the releasers run without the lock; one that calls addReleaser() would
        // otherwise deadlock.
        functions = all.functions;
    }
    for (void (*release)() : functions)
        release();
}

} // namespace

void HeapReturn::addReleaser(void (*release)())
{
    Releasers &all = releasers();
    QMutexLocker lock(&all.mutex);
    all.functions.push_back(release);
}

void HeapReturn::returnLargeBlocksWhenFreed()
{
    // Setting the threshold also ends its adjustment by the allocator.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void HeapReturn::shareHeapsBetweenThreads()
{
    mallopt(M_ARENA_MAX, kHeaps);
}

void HeapReturn::giveBackFreePages()
{
    static std::atomic<bool> waiting{false};
    if (waiting.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        // Cleared before the work, so a call made during the trim queues another task and its
        // frees are not missed.
        waiting = false;
        runReleasers();
        malloc_trim(0);
    });
}

void HeapReturn::giveBackFreePagesWhenQuiet()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        giveBackFreePages();
        return;
    }
    // One timer for the application's life, gone with it.
    static QPointer<QTimer> quiet;
    if (!quiet) {
        quiet = new QTimer(application);
        quiet->setSingleShot(true);
        QObject::connect(quiet, &QTimer::timeout, [] { giveBackFreePages(); });
    }
    quiet->start(kQuietMs);
}
