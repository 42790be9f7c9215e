#pragma once

#include "testserver/TestHttpServer.h"

#include <QString>
#include <QThread>

// A test server that serves from a thread of its own: a hostile reply keeps coming at full
// speed even while the client's thread is blocked, as it would from another machine, and a
// test can measure whether that thread stays free. Routes are set on server() before start;
// afterwards only baseUrl() is read. Owned by the test, on the test's thread.
class TestServerThread
{
public:
    TestServerThread();
    ~TestServerThread();
    TestServerThread(const TestServerThread &) = delete;
    TestServerThread &operator=(const TestServerThread &) = delete;

    // For setting routes (and, for TLS, calling startTls) before start.
    TestHttpServer &server() { return *m_server; }
    // Listens (plain unless the server already listens over TLS) and hands the server to its
    // thread; false when it cannot listen.
    bool start();
    QString baseUrl() const { return m_baseUrl; }
    qint64 streamedBodyBytes() const { return m_server->streamedBodyBytes(); }

private:
    QThread m_thread;
    TestHttpServer *m_server;
    QString m_baseUrl;
};
