/*
 * Probes real loopback sockets, some listening and one held closed, to check the result of a
 * single ping and the reports of the repeating checker. The checker is one shared instance, so
 * what a test registers or sets on it lasts until cleanup() deletes it. Tests of the checker
 * attach their spy first, shorten the interval and then register a host, so that no early report
 * is missed. Where no report is expected, a test waits for many ticks before it trusts the
 * silence.
 */
#include "localstack/PortReservation.h"
#include "network/ConnectivityChecker.h"
#include "network/Pinger.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");
// Short enough for many probes within one wait; the waits are multiples of it, such as 15 ticks
// for 300 ms.
constexpr int FastTickMs = 20;

// A loopback server accepting on a port above the signed 16-bit range.
std::unique_ptr<QTcpServer> listenAboveSigned16()
{
    auto server = std::make_unique<QTcpServer>();
    // A taken port moves the search on by 97. As a signed 16-bit number 40000 would become -25536,
    // which is the mistake these ports bring out. The last port tried is 64929, and the step after
    // it, 65026, still fits quint16, so the loop ends.
    for (quint16 port = 40000; port < 65000; port += 97) {
        if (server->listen(QHostAddress::LocalHost, port))
            return server;
    }
    return nullptr;
}

std::unique_ptr<QTcpServer> listenAnywhere()
{
    auto server = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    if (!server->listen(QHostAddress::LocalHost, 0))
        return nullptr;
    return server;
}

// A loopback port nobody listens on, held for this process so that no other process starts
// listening on it meanwhile.
quint16 closedPort()
{
    // Static, so the reservation outlives the call and later calls return the same port. While the
    // port is still 0, a call tries to reserve again.
    static PortReservation held;
    if (!held.port())
        held.reserve();
    return held.port();
}

} // namespace

class tst_Connectivity : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void probe_data();
    void probe();
    void acceptingPortConnectsOnce_data();
    void acceptingPortConnectsOnce();
    void closedPortNeverConnects();
    void secondRegistrationKeepsFirstPort();
    void outcomeForUnwatchedHostIsIgnored();
    void onlyTheNewestProbeIsReported();
};

void tst_Connectivity::cleanup()
{
    // Qt Test runs this after each test and each data row, so a host that is still watched, as
    // closedPortNeverConnects leaves one, does not reach the next test.
    ConnectivityChecker::deleteInstance();
}

void tst_Connectivity::probe_data()
{
    // A row names its kind of target and not a port, because the server has to be alive while the
    // row runs.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("accepting port") << "open" << 0;
    QTest::newRow("accepting port above 32767") << "high" << 0;
    QTest::newRow("closed port") << "closed" << 1;
    QTest::newRow("unresolvable host") << "unresolvable" << 1;
}

void tst_Connectivity::probe()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    // Declared outside the branches so that it keeps listening until ping() has returned.
    std::unique_ptr<QTcpServer> server;
    QString host = Loopback;
    quint16 port = 0;
    if (kind == QLatin1String("open"))
        server = listenAnywhere();
    else if (kind == QLatin1String("high"))
        server = listenAboveSigned16();
    if (server) {
        port = server->serverPort();
    } else if (kind == QLatin1String("closed")) {
        port = closedPort();
    } else if (kind == QLatin1String("unresolvable")) {
        // The top-level name "invalid" is reserved and does not resolve. The port only has to pass
        // the check for 0 below.
        host = QStringLiteral("no-such-host.invalid");
        port = 443;
    }
    QVERIFY2(port != 0, "no loopback port could be prepared");
    if (kind == QLatin1String("high"))
        QVERIFY(port > 32767);

    QCOMPARE(Pinger::ping(host, port), expected);
}

void tst_Connectivity::acceptingPortConnectsOnce_data()
{
    QTest::addColumn<bool>("highPort");
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("ephemeral port") << false << false;
    QTest::newRow("port above 32767") << true << false;
    QTest::newRow("stopping the thread leaves the probes running") << false << true;
}

void tst_Connectivity::acceptingPortConnectsOnce()
{
    QFETCH(bool, highPort);
    QFETCH(bool, stopFirst);
    const auto server = highPort ? listenAboveSigned16() : listenAnywhere();
    QVERIFY(server);
    ConnectivityChecker *checker = ConnectivityChecker::instance();
    QSignalSpy connected(checker, &ConnectivityChecker::connected);
    checker->setCheckInterval(FastTickMs);
    // The stop comes before the registration, so the one report expected below has to come from
    // probing that begins after it.
    if (stopFirst)
        checker->stopThread();

    checker->startChecking(Loopback, server->serverPort());

    QVERIFY(connected.wait(5000));
    QCOMPARE(connected.first().first().toString(), Loopback);
    // Several more ticks: the host is forgotten and not reported again.
    QTest::qWait(FastTickMs * 10);
    QCOMPARE(connected.count(), 1);
    QVERIFY(checker->watchedHosts().isEmpty());
}

void tst_Connectivity::closedPortNeverConnects()
{
    const quint16 port = closedPort();
    QVERIFY(port != 0);
    ConnectivityChecker *checker = ConnectivityChecker::instance();
    QSignalSpy connected(checker, &ConnectivityChecker::connected);
    checker->setCheckInterval(FastTickMs);

    checker->startChecking(Loopback, port);

    QVERIFY(!connected.wait(FastTickMs * 15));
    // A failed probe leaves the host watched, whereas a successful one removes it.
    QCOMPARE(checker->watchedHosts(), QStringList{Loopback});
}

void tst_Connectivity::secondRegistrationKeepsFirstPort()
{
    const auto server = listenAnywhere();
    QVERIFY(server);
    const quint16 closed = closedPort();
    ConnectivityChecker *checker = ConnectivityChecker::instance();
    QSignalSpy connected(checker, &ConnectivityChecker::connected);
    checker->setCheckInterval(FastTickMs);

    // The closed port is registered first. If the second call replaced it with the open one, a
    // report would arrive during the wait; if it added an entry, two hosts would be watched.
    checker->startChecking(Loopback, closed);
    checker->startChecking(Loopback, server->serverPort());

    QVERIFY(!connected.wait(FastTickMs * 15));
    QCOMPARE(checker->watchedHosts().size(), 1);
}

void tst_Connectivity::outcomeForUnwatchedHostIsIgnored()
{
    ConnectivityChecker *checker = ConnectivityChecker::instance();
    QSignalSpy connected(checker, &ConnectivityChecker::connected);

    // The outcome is handed in directly and is 0, the successful one, since a failure would give
    // no report even for a watched host.
    checker->pingResult(Loopback, 0);

    QCOMPARE(connected.count(), 0);
}

// A probe still running when the next one starts is no longer heard: a closed port
// probed and at once an open one, both under one host, report only the open one.
void tst_Connectivity::onlyTheNewestProbeIsReported()
{
    const auto server = listenAnywhere();
    QVERIFY(server);
    const quint16 closed = closedPort();
    QVERIFY(closed != 0);
    Pinger pinger;
    QSignalSpy results(&pinger, &Pinger::pingResult);

    // The test does not return to the event loop between the two calls, so the second probe starts
    // before any result of the first can be handled there.
    pinger.startPing(Loopback, closed);
    pinger.startPing(Loopback, server->serverPort());

    QVERIFY(results.wait(5000));
    // Leaves time for a late result of the first probe, which would raise the count to 2.
    QTest::qWait(200);
    QCOMPARE(results.count(), 1);
    // Both probes use the same host, so only the result tells them apart: 0 belongs to the open
    // port.
    QCOMPARE(results.first().at(1).toInt(), 0);
}

QTEST_GUILESS_MAIN(tst_Connectivity)
#include "tst_connectivity.moc"
