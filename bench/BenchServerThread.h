#pragma once

#include "testserver/TestHttpServer.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <functional>

// The local test server on a thread of its own, so that what a benchmark measures has its
// thread to itself. Built, given its routes, started and torn down on that thread.
class BenchServerThread
{
public:
    // `routes` runs on the server's thread once it listens.
    explicit BenchServerThread(const std::function<void(TestHttpServer *)> &routes)
    {
        m_thread.start();
        m_onThread.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_onThread, [this, &routes] {
            m_server = new TestHttpServer;
            if (!m_server->startPlain())
                return;
            routes(m_server);
            m_baseUrl = m_server->baseUrl();
        }, Qt::BlockingQueuedConnection);
    }

    ~BenchServerThread()
    {
        QMetaObject::invokeMethod(&m_onThread, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Empty when the server could not listen.
    QString baseUrl() const { return m_baseUrl; }

private:
    QThread m_thread;
    QObject m_onThread;
    TestHttpServer *m_server = nullptr;
    QString m_baseUrl;
};
