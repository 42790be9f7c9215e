/*
 * Occupies a pool's one remaining thread with a task blocked on a semaphore, so that later work
 * queues behind it until `release`.
 */
#include "support/HeldThreadPool.h"

#include <QThreadPool>
#include <QtConcurrent>

HeldThreadPool::HeldThreadPool(QThreadPool *pool)
    : m_pool(pool ? pool : QThreadPool::globalInstance())
{
    m_threads = m_pool->maxThreadCount();
    m_pool->setMaxThreadCount(1);
    m_holder = QtConcurrent::run(m_pool, [this] {
        m_started.release();
        m_release.acquire();
    });
    // Returns only once the holder runs, which also waits out tasks the pool was already running.
    m_started.acquire();
    m_held = true;
}

HeldThreadPool::~HeldThreadPool()
{
    release();
}

void HeldThreadPool::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_release.release();
    m_holder.waitForFinished();
    m_pool->setMaxThreadCount(m_threads);
}
