#include "support/HeldThreadPool.h"

#include <QThreadPool>
#include <QtConcurrent>

HeldThreadPool::HeldThreadPool()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    m_threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    m_holder = QtConcurrent::run([this] {
        m_started.release();
        m_release.acquire();
    });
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
    QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
}
