#include "platform/HeapReturn.h"

#include <QThreadPool>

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
