/*
 * Runs a TestHttpServer on its own thread: it is created and starts listening on the caller's
 * thread, then is moved over, and is deleted on the thread that serves it.
 */
#include "testserver/TestServerThread.h"

TestServerThread::TestServerThread()
    : m_server(new TestHttpServer)
{
    m_thread.setObjectName(QStringLiteral("TestServerThread"));
}

TestServerThread::~TestServerThread()
{
    if (!m_thread.isRunning()) {
        delete m_server;
        return;
    }
    // Ended on its own thread, its connections with it, before that thread ends.
    QMetaObject::invokeMethod(m_server, [server = m_server] { delete server; },
                              Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool TestServerThread::start()
{
    if (!m_server->isListening() && !m_server->startPlain())
        return false;
    // Read before the move, so baseUrl() later returns a copy without touching the server.
    m_baseUrl = m_server->baseUrl();
    m_server->moveToThread(&m_thread);
    m_thread.start();
    return true;
}
