#include "platform/HeapReturn.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#include <malloc.h>

void HeapReturn::returnLargeBlocksWhenFreed()
{
    // Setting the threshold also ends its adjustment by the allocator.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void HeapReturn::giveBackFreePages()
{
    static std::atomic<bool> waiting{false};
    if (waiting.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        waiting = false;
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
