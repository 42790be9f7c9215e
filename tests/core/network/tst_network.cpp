/*
 * Runs the network handlers, the downloader and the service address rules against local HTTP and
 * TLS servers, and checks what the caller is told, what reached the server and what was logged. In
 * the table-driven tests a _data slot fills rows and Qt runs the slot of the same name once per
 * row; a network test then starts a server, scripts its route, sends a request and waits for the
 * outcome. Two kinds of state outlive a test: the pinned handler's static set type, reset before
 * each run, and environment variables, restored or unset after use. The pinned tests need
 * initTestCase to have named the certificate files in the environment first.
 */
#include "NetworkTestKit.h"

#include "files/Downloader.h"
#include "network/KelvaniNetworkHandler.h"
#include "network/NetworkHandler.h"
#include "network/NetworkHandlerBase.h"
#include "network/ServiceEndpoints.h"
#include "network/UploadNetworkHandler.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "support/LogCapture.h"
#include "support/LoopGapMeter.h"
#include "support/TestSupport.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"
#include "testserver/TestServerThread.h"

#include <QMetaEnum>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// TestPki is asked for authorities and server identities by these names. The tests rely on a name
// giving the same certificate at each call: one call supplies the file a handler pins, a later one
// the certificate the server presents.
const QString kCurrentRoot = QStringLiteral("current-root");
const QString kFallbackRoot = QStringLiteral("fallback-root");
const QString kPinnedCurrent = QStringLiteral("pinned-current");
const QString kPinnedFallback = QStringLiteral("pinned-fallback");
// Issued under current-root like the pinned certificate, but listed in neither pin variable. It
// tells a check of the exact certificate from a mere check of the issuer.
const QString kSameIssuerOther = QStringLiteral("same-issuer-other");
// The file server chains to an authority of its own, outside both pinned sets, so its trust can
// come only from the file-server variable.
const QString kFileServer = QStringLiteral("private-file-server");
const QString kFileServerRoot = QStringLiteral("private-file-server-root");

// Only pinned-fallback is issued under fallback-root; any other name, such as same-issuer-other,
// lands under current-root. The file server therefore cannot be had from here and is asked of
// TestPki with its own root.
TestPki::Identity identity(const QString &name)
{
    const bool fallback = name == kPinnedFallback;
    return TestPki::instance().server(name, fallback ? kFallbackRoot : kCurrentRoot);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs the tests in the order
// declared. It calls initTestCase once at the start, init before each row, and a _data slot before
// the test whose name it extends. A new test needs only a slot here, plus a _data slot if it uses
// QFETCH.
class tst_Network : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void outcomes_data();
    void outcomes();
    void lastErrorNamesTheCause_data();
    void lastErrorNamesTheCause();
    void secondRequestDropsTheFirst();
    void oversizedRepliesFail_data();
    void oversizedRepliesFail();
    void jsonBodies_data();
    void jsonBodies();

    void serviceHeaders();
    void uploadHeaders_data();
    void uploadHeaders();

    void pinnedSetOnTheRequest_data();
    void pinnedSetOnTheRequest();
    void pinning_data();
    void pinning();
    void unreadablePinnedFileRefusesEverything();
    void fileServerAuthoritiesJoinTheDefaultTrust_data();
    void fileServerAuthoritiesJoinTheDefaultTrust();
    void aFileServerAuthorityMadeLaterIsReadAtTheNextRequest();

    void oneAnswerForTheBaseUrls_data();
    void oneAnswerForTheBaseUrls();
    void webSitePagesAreOnTheNamedSite_data();
    void webSitePagesAreOnTheNamedSite();
    void serviceAddresses_data();
    void serviceAddresses();
};

// Each variable lists the server certificate first and its authority second. The order matters:
// pinnedSetOnTheRequest compares the resulting CA list element by element.
void tst_Network::initTestCase()
{
    // Asking for the identities up front makes a failure to create certificates stop the whole run
    // with TestPki's own message, instead of showing up later as puzzling TLS errors.
    for (const QString &name : {kPinnedCurrent, kPinnedFallback, kSameIssuerOther})
        QVERIFY2(!identity(name).isNull(), qPrintable(TestPki::instance().lastError()));
    TestPki &pki = TestPki::instance();
    qputenv("KELVANI_PINNED_CERTS", QStringList{identity(kPinnedCurrent).derPath,
                                                pki.authority(kCurrentRoot).derPath}
                                            .join(QDir::listSeparator()).toUtf8());
    qputenv("KELVANI_PINNED_CERTS_OLD", QStringList{identity(kPinnedFallback).derPath,
                                                    pki.authority(kFallbackRoot).derPath}
                                                .join(QDir::listSeparator()).toUtf8());
}

// The set type is static, so it survives the handler that changed it. The pinning row that ends on
// the fallback set would otherwise leave the next row, or the next test, starting there instead of
// on the current set.
void tst_Network::init()
{
    KelvaniNetworkHandler::resetSslConfigTypeForTesting();
}

// The outcome column holds the word OutcomeWatch gives for the signal that ended the request. For
// the failing rows the expected body is empty, so a body handed over together with an error fails
// the row.
void tst_Network::outcomes_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a body is delivered whole") << ScriptedReply::raw("{\"ResultCode\":200}")
                                               << "reply" << QByteArray("{\"ResultCode\":200}");
    QTest::newRow("an empty body is an error") << ScriptedReply::raw("") << "error" << QByteArray();
    QTest::newRow("404 is an error, its body withheld") << ScriptedReply::raw("gone", 404)
                                                        << "error" << QByteArray();
    QTest::newRow("500 is an error") << ScriptedReply::raw("{}", 500) << "error" << QByteArray();
    QTest::newRow("a dropped connection is an error") << ScriptedReply::drop() << "error"
                                                      << QByteArray();
    QTest::newRow("silence is a timeout") << ScriptedReply::silence() << "timeout" << QByteArray();
    // The test gives the handler 400 ms, and 800 is twice that, so the time-out has fired well
    // before the answer is due.
    QTest::newRow("an answer after the time-out is a timeout")
            << ScriptedReply::raw("late").delayed(800) << "timeout" << QByteArray();
}

void tst_Network::outcomes()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/p/", reply);
    NetworkHandlerBase handler;
    handler.setBaseUrl(server.baseUrl());
    handler.setTimeout(400);
    OutcomeWatch watch(&handler);
    handler.postRequest(QStringLiteral("p/"), "x");
    QCOMPARE(watch.wait(), outcome);
    QCOMPARE(watch.body(), body);
    // By the time the outcome is reported the handler must already be idle, whichever way the
    // request ended, so that its owner can start another.
    QVERIFY(!handler.isRunning());
}

void tst_Network::lastErrorNamesTheCause_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<int>("cause");
    QTest::newRow("a reply leaves no error") << "plain" << ScriptedReply::raw("ok")
                                             << int(QNetworkReply::NoError);
    QTest::newRow("silence is a time-out") << "plain" << ScriptedReply::silence()
                                           << int(QNetworkReply::TimeoutError);
    // The scripted reply is only a filler for the column: the server is closed before the request,
    // so nothing serves it.
    QTest::newRow("a closed port is a refusal") << "closed" << ScriptedReply()
                                                << int(QNetworkReply::ConnectionRefusedError);
    QTest::newRow("404 is content not found") << "plain" << ScriptedReply::raw("gone", 404)
                                              << int(QNetworkReply::ContentNotFoundError);
    // Qt sees a 200 with no body as a success, so this cause has to come from the handler's own
    // check of the body.
    QTest::newRow("an empty body is unusable content") << "plain" << ScriptedReply::raw("")
                                                       << int(QNetworkReply::UnknownContentError);
}

// The handler keeps what ended its last failed request, so that its owner can tell a
// time-out from a refused connection or an unusable answer; a new request clears it. Each
// failure also leaves a warning in the project's log.
void tst_Network::lastErrorNamesTheCause()
{
    QFETCH(QString, server);
    QFETCH(ScriptedReply, reply);
    QFETCH(int, cause);
    TestHttpServer http;
    QVERIFY(http.startPlain());
    http.setRoute("/p/", reply);
    // Taken while the server is still listening, because the closed row needs the address of a
    // port that was open a moment ago and now refuses connections.
    const QString baseUrl = http.baseUrl();
    if (server == QLatin1String("closed"))
        http.close();
    NetworkHandlerBase handler;
    handler.setBaseUrl(baseUrl);
    handler.setTimeout(400);
    // All three ways a request can end are watched, so the wait below stops at whichever comes
    // first and a wrong outcome shows as a wrong cause, not as a hang.
    QSignalSpy timeouts(&handler, &NetworkHandlerBase::timeout);
    QSignalSpy errors(&handler, &NetworkHandlerBase::error);
    QSignalSpy replies(&handler, &NetworkHandlerBase::replyReady);
    // Created after the server and the handler are set up, so that the warnings counted below are
    // those of this one request.
    const LogCapture log(Logger::Warning);
    handler.postRequest(QStringLiteral("p/"), "x");
    QVERIFY(QTest::qWaitFor([&] { return timeouts.count() + errors.count() + replies.count() > 0; }));
    QCOMPARE(int(handler.lastError()), cause);
    // A failure leaves one warning naming the host and the cause, not the path.
    const char *causeName = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(cause);
    // For the silent server the cause is TimeoutError, so the line looked for contains "failed:
    // TimeoutError". The text comes from the enum's meta-data, which means the log must use Qt's
    // own names for the causes.
    const QStringList warned = log.linesWith(QStringLiteral("failed: ") + QLatin1String(causeName));
    QCOMPARE(warned.size(), cause == QNetworkReply::NoError ? 0 : 1);
    // Equal sizes mean that no other warning was captured: a success logs nothing, and a failure
    // logs its one line and no more.
    QCOMPARE(log.lines().size(), warned.size());
    QVERIFY(warned.isEmpty() || (warned.first().contains("127.0.0.1") && !warned.first().contains("/p/")));
    // The error is read straight after the call, before the event loop turns, so postRequest
    // itself must clear it and not leave that to the reply. The request is then aborted because
    // nobody waits for its result.
    handler.postRequest(QStringLiteral("p/"), "x");
    QCOMPARE(int(handler.lastError()), int(QNetworkReply::NoError));
    handler.abortRequest();
}

void tst_Network::secondRequestDropsTheFirst()
{
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/slow/", ScriptedReply::raw("first").delayed(300));
    server.setRoute("/fast/", ScriptedReply::raw("second").delayed(100));
    NetworkHandlerBase handler;
    handler.setBaseUrl(server.baseUrl());
    OutcomeWatch watch(&handler);
    handler.postRequest(QStringLiteral("slow/"), "1");
    // Waits until the first request has reached the server, so that the second one replaces a
    // request truly under way and not one still waiting to be sent.
    QVERIFY(server.waitForRequests(1));
    handler.getRequest(QStringLiteral("fast/"));
    QCOMPARE(watch.wait(), QStringLiteral("reply"));
    QCOMPARE(watch.body(), QByteArray("second"));
    // The first reply was due 300 ms after its request. Waiting 400 ms more goes past that moment,
    // so a late delivery has had its chance before the outcome is read again.
    QTest::qWait(400);
    QCOMPARE(watch.wait(1), QStringLiteral("reply"));
}

// A reply past the size limit, declared or arriving, however framed, is a network error
// (so the owner's retries run), soon and with little memory, never a delivered body; the
// connection is cut and the handler's thread keeps turning meanwhile. The server writes
// from a thread of its own at full speed, as a hostile one would: a never-ending POST
// reply once grew the program by gigabytes and held its thread in the access manager's
// end while Qt's network thread went on reading.
void tst_Network::oversizedRepliesFail_data()
{
    // Read from the handler, so the boundary row follows a change of the default. The limit is
    // inclusive: a body of exactly this size must still be delivered.
    const qint64 limit = NetworkHandlerBase::kDefaultMaxReplyBytes;
    QTest::addColumn<ScriptedReply>("reply");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("a body at the limit is delivered") << ScriptedReply::stream(limit) << false
                                                      << "reply";
    // The length is announced as 209715200 bytes, so the handler can refuse it from the header
    // alone. The never-ending rows announce no length and have to be caught by counting what
    // arrives.
    QTest::newRow("a declared length past the limit") << ScriptedReply::stream(200 * 1024 * 1024)
                                                      << false << "error";
    QTest::newRow("a never-ending chunked body") << ScriptedReply::stream() << false << "error";
    QTest::newRow("a never-ending body in 1 MiB chunks")
            << ScriptedReply::stream().inPieces(1024 * 1024) << false << "error";
    // Over TLS the bytes also pass through the socket's decryption buffers, so the limit has to
    // hold there as well.
    QTest::newRow("a never-ending body in 1 MiB chunks, pinned TLS")
            << ScriptedReply::stream().inPieces(1024 * 1024) << true << "error";
}

void tst_Network::oversizedRepliesFail()
{
    QFETCH(ScriptedReply, reply);
    QFETCH(bool, pinned);
    QFETCH(QString, outcome);
    TestServerThread server;
    // The local variable hides the function of the same name, hence the leading colons.
    const TestPki::Identity identity = ::identity(kPinnedCurrent);
    // Plain rows skip the TLS start through the short circuit. The certificate and the route are
    // set before start(), because from then on the server works in its own thread and the test
    // asks only the wrapper.
    QVERIFY(!pinned || server.server().startTls(identity.certificate, identity.key));
    server.server().setRoute("/big/", reply);
    QVERIFY(server.start());
    std::unique_ptr<NetworkHandlerBase> handler(pinned ? new NetworkHandler : new NetworkHandlerBase);
    handler->setBaseUrl(server.baseUrl());
    OutcomeWatch watch(handler.get());
    // Where the kernel refuses a reset, the peak since the start still bounds this request.
    TestSupport::resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    // Measures how long the event loop of this thread went without turning. It has to exist before
    // the request is posted, or a stall during the transfer itself would go unseen.
    const LoopGapMeter loop;
    handler->postRequest(QStringLiteral("big/"), "x");
    QCOMPARE(watch.wait(), outcome);
    // The handler keeps its default time-out here. An end within a quarter of it shows that the
    // size check stopped the request and not the timer.
    QVERIFY2(clock.elapsed() < NetworkHandlerBase::kDefaultTimeoutMs / 4,
             qPrintable(QString::number(clock.elapsed())));
    // A body over the limit is reported as ProtocolFailure, whether its length was announced or
    // counted. The delivered body must have every byte, so cutting a reply short at the limit
    // would not pass.
    if (outcome == QLatin1String("reply"))
        QCOMPARE(watch.body().size(), int(NetworkHandlerBase::kDefaultMaxReplyBytes));
    else
        QCOMPARE(handler->lastError(), QNetworkReply::ProtocolFailure);
    QVERIFY(!handler->isRunning());
    // By now the dropped access manager has ended, and with it Qt's network thread.
    QTest::qWait(500);
    QVERIFY2(loop.longestGapMs() < 1000, qPrintable(QString::number(loop.longestGapMs())));
    const qint64 peak = TestSupport::peakResidentBytes();
    // 100 MiB is half of the announced 200 MiB, so a handler that buffered that reply whole would
    // go over it. The lower bound keeps a measurement of zero from counting as a pass.
    QVERIFY2(peak > 0 && peak < 100 * 1024 * 1024, qPrintable(QString::number(peak)));
    // Nothing read the connection past the limit (what the server got out fits in the
    // sockets' buffers), and it is closed: the server writes no more.
    const qint64 sent = server.streamedBodyBytes();
    // The row at the limit streams its whole body, so this bound also needs the default limit
    // itself to stay below 32 MiB.
    QVERIFY2(sent < 32 * 1024 * 1024, qPrintable(QString::number(sent)));
    // The count is read again after a pause; if the connection were still open, a never-ending
    // reply would have pushed it up.
    QTest::qWait(200);
    QCOMPARE(server.streamedBodyBytes(), sent);
}

void tst_Network::jsonBodies_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("body");
    // QJsonObject keeps its keys sorted, so "a" comes out before "b" although it was put in
    // second. Compact form has no spaces, which lets the body be compared byte for byte.
    QTest::newRow("object, compact") << QJsonValue(QJsonObject{{"b", 1}, {"a", "x"}})
                                     << QByteArray("{\"a\":\"x\",\"b\":1}");
    QTest::newRow("array") << QJsonValue(QJsonArray{1, "2"}) << QByteArray("[1,\"2\"]");
    // A JSON document is built from an object or an array, so a bare string or number gives no
    // text. The request is still made, as a POST with an empty body.
    QTest::newRow("a string posts nothing") << QJsonValue("text") << QByteArray();
    QTest::newRow("a number posts nothing") << QJsonValue(12) << QByteArray();
}

void tst_Network::jsonBodies()
{
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, body);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/j/", ScriptedReply::raw("ok"));
    NetworkHandlerBase handler;
    handler.setBaseUrl(server.baseUrl());
    OutcomeWatch watch(&handler);
    handler.postJsonRequest(QStringLiteral("j/"), value);
    QCOMPARE(watch.wait(), QStringLiteral("reply"));
    // value(0) gives a default-made record when the list is empty, so a request that never arrived
    // fails the comparison instead of reading past the end.
    QCOMPARE(server.requests().value(0).method, QByteArray("POST"));
    QCOMPARE(server.requests().value(0).body, body);
}

void tst_Network::serviceHeaders()
{
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/salam/", ScriptedReply::raw("{}"));
    NetworkHandler handler;
    // Plain TCP: the pinned trust has nothing to judge here.
    handler.setBaseUrl(server.baseUrl());
    OutcomeWatch watch(&handler);
    handler.postRequest(QStringLiteral("salam/"), "{\"a\":1}");
    QCOMPARE(watch.wait(), QStringLiteral("reply"));
    const RecordedRequest sent = server.requests().value(0);
    QCOMPARE(sent.header("User-Agent"), DeviceInfoProvider::userAgent().toUtf8());
    // The service is sent the bare word JSON and not a MIME type; replacing it with
    // application/json would fail here.
    QCOMPARE(sent.header("Content-Type"), QByteArray("JSON"));
    // Counted as well as compared, because a length set by the handler and one added by Qt could
    // both end up on the request. The body {"a":1} is 7 bytes long.
    QCOMPARE(sent.headerCount("Content-Length"), 1);
    QCOMPARE(sent.header("Content-Length"), QByteArray("7"));
}

void tst_Network::uploadHeaders_data()
{
    QTest::addColumn<bool>("status");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("uploadHeaders");
    QTest::newRow("a chunk carries offset, one length, type and agent")
            << false << QByteArray(1000, 'c') << QByteArray("POST") << true;
    // The empty chunk is still sent as a POST. It is the lack of data that leaves the upload
    // headers out, not the method.
    QTest::newRow("an empty chunk carries none of them")
            << false << QByteArray() << QByteArray("POST") << false;
    QTest::newRow("a status request carries none of them")
            << true << QByteArray() << QByteArray("GET") << false;
}

void tst_Network::uploadHeaders()
{
    QFETCH(bool, status);
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, method);
    QFETCH(bool, uploadHeaders);
    TestHttpServer server;
    QVERIFY(server.startPlain());
    server.setRoute("/u/", ScriptedReply::raw("{}"));
    UploadNetworkHandler handler;
    OutcomeWatch watch(&handler);
    // The upload calls take a complete address, so no base URL is set on this handler.
    const QUrl url(server.baseUrl() + QStringLiteral("u/"));
    if (status)
        handler.requestStatus(url);
    else
        handler.postChunk(url, 400000, chunk);
    QCOMPARE(watch.wait(), QStringLiteral("reply"));
    const RecordedRequest sent = server.requests().value(0);
    QCOMPARE(sent.method, method);
    QCOMPARE(sent.body, chunk);
    // A header that is not there compares as an empty array. The offset 400000 is passed in for
    // the empty chunk too, and must then stay off the request.
    QCOMPARE(sent.header("Upload-Offset"), uploadHeaders ? QByteArray("400000") : QByteArray());
    // This depends on the method and not on uploadHeaders: a POST with an empty chunk still has
    // one length, while the GET of a status request has none.
    QCOMPARE(sent.headerCount("Content-Length"), method == "POST" ? 1 : 0);
    QCOMPARE(sent.header("Content-Type"), uploadHeaders ? QByteArray("text/plain") : QByteArray());
    // Without ours, Qt puts its own generic agent on the request.
    QCOMPARE(sent.header("User-Agent") == DeviceInfoProvider::userAgent().toUtf8(), uploadHeaders);
}

void tst_Network::pinnedSetOnTheRequest_data()
{
    QTest::addColumn<bool>("fallenBack");
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<QString>("root");
    QTest::addColumn<int>("depth");
    // The two sets differ in depth as well as in certificates, so a switch that changed only one
    // of them would fail a row.
    QTest::newRow("at start-up the current set, depth 4") << false << kPinnedCurrent << kCurrentRoot << 4;
    QTest::newRow("after a TLS error the fallback set, depth 3") << true << kPinnedFallback << kFallbackRoot << 3;
}

// Nothing is sent here. The handler fills in the request, and the configuration is read back from
// it, which shows settings that a successful connection would not reveal.
void tst_Network::pinnedSetOnTheRequest()
{
    QFETCH(bool, fallenBack);
    QFETCH(QString, pinned);
    QFETCH(QString, root);
    QFETCH(int, depth);
    KelvaniNetworkHandler handler;
    if (fallenBack)
        handler.switchSslConfigType();
    QNetworkRequest request(QUrl(QStringLiteral("https://localhost/")));
    handler.setSslConfiguration(request);
    const QSslConfiguration configuration = request.sslConfiguration();
    const QList<QSslCertificate> expected{identity(pinned).certificate,
                                          TestPki::instance().authority(root).certificate};
    // The lists must be equal, so the pinned set replaces Qt's default authorities and is not
    // added to them. The order is the one initTestCase wrote: certificate, then authority.
    QCOMPARE(configuration.caCertificates(), expected);
    QCOMPARE(configuration.peerVerifyDepth(), depth);
    QCOMPARE(configuration.peerVerifyMode(), QSslSocket::VerifyPeer);
}

void tst_Network::pinning_data()
{
    QTest::addColumn<bool>("fallenBack");
    QTest::addColumn<QString>("presented");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("typeAfter");
    QTest::newRow("the pinned certificate is accepted")
            << false << kPinnedCurrent << "reply" << int(KelvaniNetworkHandler::NewSet);
    // The sibling's chain is valid, since current-root is in the set, so the refusal comes from
    // comparing the certificate with the pinned one. That is not a TLS error, and so the set does
    // not change.
    QTest::newRow("a sibling from the same issuer is refused, the set kept")
            << false << kSameIssuerOther << "error" << int(KelvaniNetworkHandler::NewSet);
    // Here fallback-root is missing from the current set, so the TLS check itself fails, and that
    // moves the type to OldSet. The request at hand still ends in an error; only a later one can
    // use the new set.
    QTest::newRow("an untrusted issuer is refused and the fallback set taken")
            << false << kPinnedFallback << "error" << int(KelvaniNetworkHandler::OldSet);
    QTest::newRow("after the fallback its pinned certificate is accepted")
            << true << kPinnedFallback << "reply" << int(KelvaniNetworkHandler::OldSet);
    // A TLS error on the fallback set does not switch back: the type stays OldSet.
    QTest::newRow("after the fallback the current one is refused for good")
            << true << kPinnedCurrent << "error" << int(KelvaniNetworkHandler::OldSet);
}

void tst_Network::pinning()
{
    QFETCH(bool, fallenBack);
    QFETCH(QString, presented);
    QFETCH(QString, outcome);
    QFETCH(int, typeAfter);
    const TestPki::Identity server = identity(presented);
    TestHttpServer https;
    QVERIFY(https.startTls(server.certificate, server.key));
    https.setRoute("/pin/", ScriptedReply::raw("pinned"));
    KelvaniNetworkHandler handler;
    // Puts the static type where an earlier TLS error would have left it, without having to make a
    // request fail first.
    if (fallenBack)
        handler.switchSslConfigType();
    handler.setBaseUrl(https.baseUrl());
    OutcomeWatch watch(&handler);
    handler.postRequest(QStringLiteral("pin/"), "x");
    QCOMPARE(watch.wait(), outcome);
    QCOMPARE(KelvaniNetworkHandler::sslConfigType(), typeAfter);
    // Only a request that passed every check reaches the server.
    QCOMPARE(https.requests().size(), outcome == QLatin1String("reply") ? 1 : 0);
}

void tst_Network::unreadablePinnedFileRefusesEverything()
{
    const QByteArray saved = qgetenv("KELVANI_PINNED_CERTS");
    // Only the first entry is unreadable; the authority after it is fine. A handler that skipped
    // the bad entry would be left with the issuer alone, so one missing file must make the whole
    // list unusable.
    qputenv("KELVANI_PINNED_CERTS", QByteArray("/nonexistent/pinned.der:")
                                            + TestPki::instance().authority(kCurrentRoot).derPath.toUtf8());
    const TestPki::Identity server = identity(kPinnedCurrent);
    TestHttpServer https;
    QVERIFY(https.startTls(server.certificate, server.key));
    KelvaniNetworkHandler handler;
    handler.setBaseUrl(https.baseUrl());
    OutcomeWatch watch(&handler);
    handler.postRequest(QStringLiteral("pin/"), "x");
    // The outcome is kept and the variable restored before anything is checked, because a failed
    // QCOMPARE returns at once and the following tests would inherit the broken list.
    const QString outcome = watch.wait();
    qputenv("KELVANI_PINNED_CERTS", saved);
    QCOMPARE(outcome, QStringLiteral("error"));
    QVERIFY(https.requests().isEmpty());
}

void tst_Network::fileServerAuthoritiesJoinTheDefaultTrust_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("no authority named: an upload is refused") << "none" << "upload" << false;
    QTest::newRow("no authority named: a download is refused") << "none" << "download" << false;
    QTest::newRow("an unreadable file: refused, with a warning") << "unreadable" << "upload" << false;
    QTest::newRow("the server's authority: an upload reaches it") << "authority" << "upload" << true;
    QTest::newRow("the server's authority: a download reaches it") << "authority" << "download" << true;
    // The variable names the right authority and the server is still refused, which shows that the
    // pinned handler does not take its trust from there.
    QTest::newRow("the pinned family still refuses the server") << "authority" << "pinned" << false;
}

// Uploads and downloads keep Qt's default trust, so a file server whose certificate chains
// to a private authority (the local stack's) is refused, and nothing reaches it, unless the
// environment names that authority; an unreadable file adds nothing and says so. The
// authority joins only that trust: the pinned web-API family still refuses the server.
void tst_Network::fileServerAuthoritiesJoinTheDefaultTrust()
{
    QFETCH(QString, named);
    QFETCH(QString, road);
    QFETCH(bool, reaches);
    const TestPki::Identity server = TestPki::instance().server(kFileServer, kFileServerRoot);
    QVERIFY(!server.isNull());
    TestHttpServer https;
    QVERIFY(https.startTls(server.certificate, server.key));
    https.setRoute("/f/f.json", ScriptedReply::file("{}", "f.json"));
    // The path serves twice: as the value of the variable, and at the end as the text to look for
    // in the log.
    const QString unreadable = QStringLiteral("/nonexistent/authority.der");
    // Unset explicitly, so that a value inherited from the shell cannot turn a row that expects a
    // refusal into a success.
    if (named == QLatin1String("none"))
        qunsetenv(ServiceEndpoints::kFileServerAuthoritiesVariable);
    else
        qputenv(ServiceEndpoints::kFileServerAuthoritiesVariable,
                (named == QLatin1String("unreadable") ? unreadable
                                                      : TestPki::instance().authority(kFileServerRoot).derPath)
                        .toUtf8());
    LogCapture log(Logger::Warning);
    const QUrl url(https.baseUrl() + QStringLiteral("f/f.json"));
    if (road == QLatin1String("download")) {
        Downloader downloader;
        downloader.setTiming(DownloadTiming{2000, 10, 0, 10});
        QSignalSpy finished(&downloader, &Downloader::finished);
        QSignalSpy failed(&downloader, &Downloader::networkError);
        QVERIFY(downloader.start(QNetworkRequest(url)));
        // Waits for either signal, so a refused download ends the wait as soon as it fails. The
        // number of finished signals then tells which of the two it was.
        QTRY_VERIFY(!finished.isEmpty() || !failed.isEmpty());
        QCOMPARE(finished.size(), reaches ? 1 : 0);
    } else if (road == QLatin1String("pinned")) {
        KelvaniNetworkHandler pinned;
        pinned.setBaseUrl(https.baseUrl());
        OutcomeWatch watch(&pinned);
        pinned.postRequest(QStringLiteral("f/f.json"), "x");
        QCOMPARE(watch.wait(), QStringLiteral("error"));
    } else {
        UploadNetworkHandler handler;
        OutcomeWatch watch(&handler);
        handler.requestStatus(url);
        QCOMPARE(watch.wait(), reaches ? QStringLiteral("reply") : QStringLiteral("error"));
    }
    qunsetenv(ServiceEndpoints::kFileServerAuthoritiesVariable);
    QCOMPARE(https.requests().size(), reaches ? 1 : 0);
    // The two sides agree when the warning appears in the unreadable row and in no other: there
    // the list is not empty, and both sides are false.
    QCOMPARE(log.linesWith(unreadable).isEmpty(), named != QLatin1String("unreadable"));
}

// The local stack makes its authority while the client starts: a file missing at one
// request is read at the next.
void tst_Network::aFileServerAuthorityMadeLaterIsReadAtTheNextRequest()
{
    const TestPki::Identity server = TestPki::instance().server(kFileServer, kFileServerRoot);
    QVERIFY(!server.isNull());
    TestHttpServer https;
    QVERIFY(https.startTls(server.certificate, server.key));
    https.setRoute("/f/", ScriptedReply::raw("{}"));
    // The folder exists but the file does not yet, so the variable names a path that is valid and
    // still empty.
    QTemporaryDir folder;
    const QString later = folder.filePath(QStringLiteral("authority.der"));
    qputenv(ServiceEndpoints::kFileServerAuthoritiesVariable, later.toUtf8());
    // Each call makes a fresh handler while the variable stays the same, so the file appearing
    // between the two calls is the only thing that can change the answer. What was read at the
    // first request must not be kept for the second.
    const auto outcome = [&https] {
        UploadNetworkHandler handler;
        OutcomeWatch watch(&handler);
        handler.requestStatus(QUrl(https.baseUrl() + QStringLiteral("f/")));
        return watch.wait();
    };
    const QString before = outcome();
    // QFile::copy refuses to overwrite, so this also fails if something had already made a file at
    // that path.
    QVERIFY(QFile::copy(TestPki::instance().authority(kFileServerRoot).derPath, later));
    const QString after = outcome();
    qunsetenv(ServiceEndpoints::kFileServerAuthoritiesVariable);
    QCOMPARE(before, QStringLiteral("error"));
    QCOMPARE(after, QStringLiteral("reply"));
}

// The endpoint column is an index into the array of functions in the test below, so the rows and
// that array must keep the same order. The built-in storage address has no final slash, unlike the
// other two.
void tst_Network::oneAnswerForTheBaseUrls_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("endpoint");
    QTest::addColumn<bool>("endsInSlash");
    QTest::newRow("web API") << QByteArray("KELVANI_WEBAPI_URL") << 0 << true;
    QTest::newRow("sticker server") << QByteArray("KELVANI_STICKER_URL") << 1 << true;
    QTest::newRow("chat-background storage") << QByteArray("KELVANI_STORAGE_URL") << 2 << false;
}

// The built-in address is HTTPS; an address the environment names is the one in use, so
// no request can slip past the local server a test or a staging run names.
void tst_Network::oneAnswerForTheBaseUrls()
{
    QFETCH(QByteArray, variable);
    QFETCH(int, endpoint);
    QFETCH(bool, endsInSlash);
    QString (*const endpoints[])() = {&ServiceEndpoints::webApiBaseUrl, &ServiceEndpoints::stickerBaseUrl,
                                      &ServiceEndpoints::storageBaseUrl};
    qunsetenv(variable.constData());
    const QString builtIn = endpoints[endpoint]();
    QVERIFY(builtIn.startsWith(QLatin1String("https://")));
    QCOMPARE(builtIn.endsWith(QLatin1String("/")), endsInSlash);
    // Only a string to compare; nothing connects to it. The variable is set after the first call,
    // so the second passes only if the address is looked up at each call and not kept.
    const QString local = QStringLiteral("http://127.0.0.1:1/");
    qputenv(variable.constData(), local.toUtf8());
    const QString overridden = endpoints[endpoint]();
    qunsetenv(variable.constData());
    // The address comes back exactly as given, plain http included. The web site's setting is
    // stricter and takes https only.
    QCOMPARE(overridden, local);
}

void tst_Network::webSitePagesAreOnTheNamedSite_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("page");
    // An empty setting stands for a variable that is not set at all.
    QTest::newRow("the built-in site") << QByteArray() << "https://www.kelvaniplus.com/channel/news";
    QTest::newRow("a site the environment names") << QByteArray("https://localhost:4443/")
                                                  << "https://localhost:4443/channel/news";
    QTest::newRow("a site named without its last slash") << QByteArray("https://localhost:4443")
                                                         << "https://localhost:4443/channel/news";
    QTest::newRow("not https: the built-in site") << QByteArray("file:///etc/") << "https://www.kelvaniplus.com/channel/news";
}

// The pages of the service's web site a user's browser opens (a channel's page, the terms)
// are on the site the environment names, so that a local stack keeps them at home; a site
// that is not https is refused for the built-in one.
void tst_Network::webSitePagesAreOnTheNamedSite()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, page);
    if (setting.isEmpty())
        qunsetenv(ServiceEndpoints::kWebSiteVariable);
    else
        qputenv(ServiceEndpoints::kWebSiteVariable, setting);
    const QUrl opened = ServiceEndpoints::webSitePage(QStringLiteral("channel/news"));
    // This path starts with a slash and the one above does not, yet both must be joined to the
    // site with exactly one: the path checked below is /terms, not //terms. The second argument
    // becomes the query.
    const QUrl terms = ServiceEndpoints::webSitePage(QStringLiteral("/terms"), QStringLiteral("fa"));
    qunsetenv(ServiceEndpoints::kWebSiteVariable);
    QCOMPARE(opened.toString(), page);
    QCOMPARE(terms.host(), opened.host());
    QCOMPARE(terms.path(), QStringLiteral("/terms"));
    QCOMPARE(terms.query(), QStringLiteral("fa"));
}

// What a fetch nobody asked for may reach: the host table's file servers over https only, and
// the service's own servers by the scheme and host their settings name (any port); never
// another host, this machine by another name, or an address without a host.
void tst_Network::serviceAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("service");
    QTest::newRow("a file server over https") << "https://fs1.kelvaniplus.com/a.png" << true;
    // QUrl turns the host into lower case when it parses the address, so the spelling in the link
    // makes no difference.
    QTest::newRow("a file server's public name, letter case aside") << "https://FILE.kelvaniplus.com/a.png" << true;
    QTest::newRow("a file server over http") << "http://fs1.kelvaniplus.com/a.png" << false;
    // The test sets the sticker server on port 1 and this link asks for port 9, so a match shows
    // that the port is not compared.
    QTest::newRow("the sticker server as its setting names it") << "http://127.0.0.1:9/s.png" << true;
    QTest::newRow("the web API's host, another port") << "https://api.test.example:8443/landing.png" << true;
    // The web API is set as https, so the same host over http is refused. The next row goes the
    // other way: the sticker server is set as http, and https is accepted for it.
    QTest::newRow("the web API's host, a weaker scheme") << "http://api.test.example/landing.png" << false;
    QTest::newRow("the sticker server over https") << "https://127.0.0.1/s.png" << true;
    QTest::newRow("the storage server") << "https://storage.kelvaniplus.com/bg.jpg" << true;
    // Hosts are compared as text and not resolved, so localhost does not match a setting that says
    // 127.0.0.1.
    QTest::newRow("this machine by another name") << "http://localhost:9/s.png" << false;
    QTest::newRow("a local network's host") << "http://192.168.1.1/router.png" << false;
    QTest::newRow("another host") << "https://tracker.example/pixel.png" << false;
    QTest::newRow("no host") << "file:///etc/passwd" << false;
}

void tst_Network::serviceAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, service);
    // Both settings are given here so that the rows do not depend on the built-in addresses of
    // these two servers. The storage variable is left alone.
    qputenv(ServiceEndpoints::kStickerUrlVariable, "http://127.0.0.1:1/");
    qputenv(ServiceEndpoints::kWebApiUrlVariable, "https://api.test.example/");
    // The answer is taken while the variables are set and checked only after they are gone, so a
    // failing row leaves nothing behind for the next.
    const bool answer = ServiceEndpoints::isServiceAddress(QUrl(url));
    qunsetenv(ServiceEndpoints::kStickerUrlVariable);
    qunsetenv(ServiceEndpoints::kWebApiUrlVariable);
    QCOMPARE(answer, service);
}

// The tests need an event loop for sockets and timers but no windows, so a core application is
// enough. The moc output is included because the Q_OBJECT class is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(tst_Network)
#include "tst_network.moc"
