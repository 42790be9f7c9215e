#pragma once

#include <QFuture>
#include <QSemaphore>

class QThreadPool;

// Holds a thread pool (Qt's global one unless told): its thread count drops to one, and that thread waits until
// `release` (or the end of the object), so that work handed to the pool meanwhile cannot
// start. For tests that look at a task while it waits.
class HeldThreadPool
{
public:
    explicit HeldThreadPool(QThreadPool *pool = nullptr);
    ~HeldThreadPool();
    HeldThreadPool(const HeldThreadPool &) = delete;
    HeldThreadPool &operator=(const HeldThreadPool &) = delete;

    // Lets the held thread go and gives the pool back its thread count.
    void release();

private:
    QSemaphore m_started;
    QSemaphore m_release;
    QThreadPool *m_pool;
    QFuture<void> m_holder;
    int m_threads = 0;
    bool m_held = false;
};
