#include "support/StickerServerRig.h"

#include "model/message/MessageStickerInfo.h"
#include "runtime/Globals.h"
#include "stickers/StickerApi.h"
#include "webapi/PacketGenerator.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Operation = std::function<void(StickerApi &)>;

MessageStickerInfo sticker()
{
    MessageStickerInfo info;
    info.setStickerId("3");
    info.setStickerPackageId("p1");
    info.setStickerVersion("2");
    info.setFromUsername("bob");
    return info;
}

QStringList keysOf(const RecordedRequest &request)
{
    QStringList keys = request.json().keys();
    keys.sort();
    return keys;
}

QStringList sorted(QStringList keys)
{
    keys.sort();
    return keys;
}

// What the server judges: the digest of the body with an empty "AuthValue", then the token.
QString expectedSignature(QJsonObject body, const QString &token)
{
    body.insert("AuthValue", QString());
    const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact) + token.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

const char kSessionPath[] = "/browse/Free/";

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_StickerApi : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void signatures();
    void bodiesByKind_data();
    void bodiesByKind();
    void sessionRequestsWaitForOneAuthentication();
    void stickerUrlNeedsNoSession();
    void aStickerOfAPackageNotInstalledIsServed_data();
    void aStickerOfAPackageNotInstalledIsServed();
    void staleSessionAuthenticatesAgainOnce();
    void secondRestartEndsWithError();
    void restartStormNeverLoops();
    void otherResultCodesEndWithError();
    void failedRepliesDoNotStallTheQueue_data();
    void failedRepliesDoNotStallTheQueue();
    void timeOutEmitsTheRequest();
    void unsafeIndexSendsNothing_data();
    void unsafeIndexSendsNothing();
    void unsignableRequestSendsNothing();
    void replyTables_data();
    void replyTables();
    void overPinnedTls();
};

void tst_StickerApi::init()
{
    Globals::setHashMethod(QStringLiteral("SHA256"));
}

// Signed bodies carry the digest of their compact text with an empty "AuthValue" and the
// session token: a fixed body with the token "tok123", and the bodies the client really
// sends, which the server checks the same way.
void tst_StickerApi::signatures()
{
    Globals::setToken("tok123");
    Globals::setHashMethod("SHA1");
    QJsonObject sample{{"DeviceId", "dev-1"}, {"HashMethod", "SHA1"}, {"Language", "FA"},
                       {"PhoneNo", "989120000000"}, {"RequestId", "1551448500000abcDEF1"},
                       {"Resolution", "xxhdpi"}};
    QVERIFY(PacketGenerator::insertAuthValue(sample));
    QCOMPARE(sample.value("AuthValue").toString(), QStringLiteral("014a845689016a373e035482b63eb68a3c46df8b"));

    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.service.setUser(rig.service.username(), "tok123");
    Globals::setToken("tok123");
    Globals::setHashMethod("SHA1");
    rig.api->requestStickerUrl(sticker());
    rig.api->getBanners();
    QVERIFY(rig.waitForEvent("banners:1"));
    for (const RecordedRequest &request : rig.server.requests()) {
        if (!request.json().contains("AuthValue"))
            continue;
        QCOMPARE(request.json().value("AuthValue").toString(), expectedSignature(request.json(), "tok123"));
    }
    QCOMPARE(rig.service.signaturesAccepted(), 2);
    QCOMPARE(rig.service.signaturesRefused(), 0);
}

// Each kind of request goes to its path with exactly its members; numbers travel as JSON
// numbers, the stars as text.
void tst_StickerApi::bodiesByKind_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("keys");

    const QStringList session{"RequestId", "SessionKey"};
    const QStringList page = session + QStringList{"Offset", "Count"};
    QTest::newRow("SRT_StickerDownload") << Operation([](StickerApi &a) { a.requestStickerUrl(sticker()); })
        << "/stickers/download/"
        << QStringList{"RequestId", "PhoneNo", "HashMethod", "FromUsername", "StickerVersion", "PackageID",
                       "StickerID", "Resolution", "DeviceId", "AuthValue"};
    QTest::newRow("SRT_Authentication") << Operation([](StickerApi &a) { a.authenticate(); })
        << "/authentication/"
        << QStringList{"RequestId", "PhoneNo", "HashMethod", "Language", "DeviceId", "Resolution", "AuthValue"};
    QTest::newRow("SRT_BrowseCategories") << Operation([](StickerApi &a) { a.browseCategories(); })
                                          << "/browse/index/" << session;
    QTest::newRow("SRT_BrowseFree") << Operation([](StickerApi &a) { a.freeStickers(0, 20); })
                                    << "/browse/Free/" << page;
    QTest::newRow("SRT_BrowseDownloads") << Operation([](StickerApi &a) { a.mostDownloadedStickers(0, 20); })
                                         << "/browse/Downloads" << page;
    QTest::newRow("SRT_BrowseStar") << Operation([](StickerApi &a) { a.mostStarredStickers(0, 20); })
                                    << "/browse/Star/" << page;
    QTest::newRow("SRT_BrowseDate") << Operation([](StickerApi &a) { a.newestStickers(0, 20); })
                                    << "/browse/Date/" << page;
    QTest::newRow("SRT_BrowseCategory") << Operation([](StickerApi &a) { a.browseCategory("c2", 20, 5); })
                                        << "/browse/index/c2/" << page;
    QTest::newRow("SRT_PackageView") << Operation([](StickerApi &a) { a.viewPackage("p4"); })
                                     << "/packages/view/p4/" << session;
    QTest::newRow("SRT_PackageOpen") << Operation([](StickerApi &a) { a.openPackage("p4"); })
                                     << "/packages/view/p4/" << session;
    QTest::newRow("SRT_PackageDownload") << Operation([](StickerApi &a) { a.packageDownloadLinks("p4"); })
                                         << "/packages/download/p4/" << session;
    QTest::newRow("SRT_PackageStars") << Operation([](StickerApi &a) { a.setStarsForPackage("p4", 4); })
                                      << "/packages/stars/p4/" << session + QStringList{"Stars"};
    QTest::newRow("SRT_Banner") << Operation([](StickerApi &a) { a.getBanners(); }) << "/banner/" << session;
}

void tst_StickerApi::bodiesByKind()
{
    QFETCH(Operation, operation);
    QFETCH(QString, path);
    QFETCH(QStringList, keys);
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    operation(*rig.api);
    QTRY_VERIFY(rig.paths().contains(path));
    QTRY_VERIFY(!rig.api->isBusy());
    const RecordedRequest request = rig.server.requests().last();
    QCOMPARE(QString::fromUtf8(request.path), path);
    QCOMPARE(keysOf(request), sorted(keys));
    const QJsonObject body = request.json();
    if (body.contains("Offset")) {
        QVERIFY(body.value("Offset").isDouble());
        QVERIFY(body.value("Count").isDouble());
    }
    if (body.contains("Stars"))
        QCOMPARE(body.value("Stars"), QJsonValue("4"));
    if (body.contains("Resolution"))
        QCOMPARE(body.value("Resolution"), QJsonValue("xxhdpi"));
    if (body.contains("SessionKey"))
        QCOMPARE(body.value("SessionKey").toString(), rig.service.sessionKey());
    QCOMPARE(rig.errors.size(), 0);
    QCOMPARE(rig.service.signaturesRefused(), 0);
}

// Three session requests made before a session exists bring one authentication and then
// the three in call order, each with the key that authentication gave.
void tst_StickerApi::sessionRequestsWaitForOneAuthentication()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.api->browseCategories();
    rig.api->freeStickers(5, 10);
    rig.api->viewPackage("p1");
    QVERIFY(rig.waitForEvent("view:p1"));
    QCOMPARE(rig.paths(), (QStringList{"/authentication/", "/browse/index/", "/browse/Free/", "/packages/view/p1/"}));
    QCOMPARE(rig.events, (QStringList{"categories:c1,c2", "packages:BrowseFree:10:", "view:p1"}));
    for (const RecordedRequest &request : rig.server.requests().mid(1))
        QCOMPARE(request.json().value("SessionKey").toString(), QStringLiteral("session-1"));
    QCOMPARE(rig.service.sessionKeysAccepted(), 3);
    QCOMPARE(rig.service.sessionKeysRefused(), 0);
}

// A sticker's image URL is asked for at once: it is signed by the user, not part of a session.
void tst_StickerApi::stickerUrlNeedsNoSession()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    StickerUrl answer;
    connect(rig.api.get(), &StickerApi::urlReady, this, [&answer](const StickerUrl &url) { answer = url; });
    rig.api->requestStickerUrl(sticker());
    QVERIFY(rig.waitForEvent("urlReady:3"));
    QCOMPARE(rig.paths(), QStringList{"/stickers/download/"});
    QCOMPARE(answer.stickerInfo().stickerPackageId(), QStringLiteral("p1"));
    QCOMPARE(answer.stickerInfo().fromUsername(), QStringLiteral("bob"));
    QCOMPARE(answer.bestUrl(), rig.server.baseUrl() + "images/p1/3_xxhdpi.png");
}

void tst_StickerApi::aStickerOfAPackageNotInstalledIsServed_data()
{
    QTest::addColumn<QString>("density");
    QTest::newRow("the best density") << "xxhdpi";
    QTest::newRow("the smaller density") << "hdpi";
}

// A sticker of a package the receiver has not installed is drawn from the address the
// server names for it: each density the answer names serves that sticker's picture, so the
// bubble is never left blank for want of a route.
void tst_StickerApi::aStickerOfAPackageNotInstalledIsServed()
{
    QFETCH(QString, density);
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    StickerTestService::Package package;
    package.id = QStringLiteral("p1");
    package.title = QStringLiteral("Shapes");
    package.stickers = {QByteArray("first sticker"), QByteArray("second sticker"), QByteArray("third sticker")};
    rig.service.setCatalogue({package}, QByteArray("banner"));
    StickerUrl answer;
    connect(rig.api.get(), &StickerApi::urlReady, this, [&answer](const StickerUrl &url) { answer = url; });
    rig.api->requestStickerUrl(sticker());
    QVERIFY(rig.waitForEvent("urlReady:3"));
    const QString address = answer.urlsToJson().value(density).toString();
    QVERIFY2(!address.isEmpty(), qPrintable(density));
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->readAll(), QByteArray("third sticker"));
}

// A session the server no longer knows: the request is answered 314, a new session is
// opened and the same request goes again, last in the queue, with the new key; the 314
// itself emits nothing.
void tst_StickerApi::staleSessionAuthenticatesAgainOnce()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.api->getBanners();
    QVERIFY(rig.waitForEvent("banners:1"));
    rig.service.expireSessionKey();
    rig.server.clearRecords();
    rig.events.clear();

    rig.api->viewPackage("p2");
    rig.api->getBanners();
    QVERIFY(rig.waitForEvent("view:p2"));
    QCOMPARE(rig.paths(), (QStringList{"/packages/view/p2/", "/authentication/", "/banner/", "/packages/view/p2/"}));
    QCOMPARE(rig.events, (QStringList{"banners:1", "view:p2"}));
    const QList<RecordedRequest> sent = rig.server.requests();
    QCOMPARE(sent.last().json().value("SessionKey").toString(), QStringLiteral("session-2"));
    QCOMPARE(sent.last().json().value("RequestId"), sent.first().json().value("RequestId"));
}

// A request answered 314 a second time is given up with `error`, and the queue goes on.
void tst_StickerApi::secondRestartEndsWithError()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.server.enqueue(kSessionPath, StickerTestService::resultOnly(314));
    rig.server.enqueue(kSessionPath, StickerTestService::resultOnly(314));
    rig.api->freeStickers(0, 3);
    rig.api->newestStickers(0, 2);
    QVERIFY(rig.waitForEvent("error:BrowseFree:"));
    QCOMPARE(rig.events, (QStringList{"packages:BrowseDate:2:", "error:BrowseFree:"}));
    QCOMPARE(rig.paths(), (QStringList{"/authentication/", "/browse/Free/", "/authentication/",
                                       "/browse/Date/", "/browse/Free/"}));
    QCOMPARE(rig.errors.first().body().value("Count").toInt(), 3);
}

// A server that answers every request 314 never keeps the client busy: each request ends
// with `error` after at most one new session, and a later request is served again.
void tst_StickerApi::restartStormNeverLoops()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.service.setRestartStorm(true);
    rig.api->viewPackage("p1");
    rig.api->requestStickerUrl(sticker());
    QVERIFY(rig.waitForEvent("error:StickerDownload:"));
    QTRY_VERIFY(!rig.api->isBusy());
    QTest::qWait(50);
    QCOMPARE(rig.events, (QStringList{"error:Authentication:", "error:Authentication:", "error:Authentication:",
                                      "error:PackageView:p1", "error:StickerDownload:"}));
    QCOMPARE(rig.server.requests().size(), 7);

    rig.service.setRestartStorm(false);
    rig.api->viewPackage("p1");
    QVERIFY(rig.waitForEvent("view:p1"));
}

// A result code other than success and "authenticate again" ends its request with `error`,
// so that its owner is not left waiting; the next one starts.
void tst_StickerApi::otherResultCodesEndWithError()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.server.enqueue(kSessionPath, StickerTestService::resultOnly(500));
    rig.server.enqueue("/banner/", ScriptedReply::json({{"Banners", QJsonArray()}}));
    rig.api->freeStickers(0, 3);
    rig.api->getBanners();
    rig.api->newestStickers(0, 2);
    QVERIFY(rig.waitForEvent("packages:BrowseDate:2:"));
    QCOMPARE(rig.events, (QStringList{"error:BrowseFree:", "error:Banner:", "packages:BrowseDate:2:"}));
    QCOMPARE(rig.paths().size(), 4);
}

// A reply that is no JSON object, a dropped connection or an empty reply fails its request
// with `error` (type, body and index as sent), and the queue goes on.
void tst_StickerApi::failedRepliesDoNotStallTheQueue_data()
{
    QTest::addColumn<ScriptedReply>("reply");
    QTest::newRow("malformed JSON") << ScriptedReply::raw("{\"ResultCode\":200,");
    QTest::newRow("JSON array") << ScriptedReply::raw("[200]");
    QTest::newRow("dropped connection") << ScriptedReply::drop();
    QTest::newRow("empty body") << ScriptedReply::raw("");
    QTest::newRow("HTTP error") << ScriptedReply::raw("gone", 502);
    QTest::newRow("reply past 4 MB") << ScriptedReply::stream(5 * 1024 * 1024);
}

void tst_StickerApi::failedRepliesDoNotStallTheQueue()
{
    QFETCH(ScriptedReply, reply);
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    // Every try of the path: Qt itself tries a dropped connection again.
    rig.server.setRoute("/packages/download/p3/", reply);
    rig.api->packageDownloadLinks("p3");
    rig.api->packageDownloadLinks("p4");
    QVERIFY(rig.waitForEvent("links:p4"));
    QCOMPARE(rig.events, (QStringList{"error:PackageDownload:p3", "links:p4"}));
    const RecordedRequest sent = rig.server.requestsTo("/packages/download/p3/").value(0);
    QCOMPARE(rig.errors.first().body(), sent.json());
}

// A reply later than the time-out ends its request with `error` carrying it; the next
// request goes on.
void tst_StickerApi::timeOutEmitsTheRequest()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.api->authenticate();
    QTRY_VERIFY(!rig.api->isBusy());
    // Short for the late request only, so a loaded machine cannot time out the others.
    rig.api->setRequestTimeout(300);
    connect(rig.api.get(), &StickerApi::error, this, [&rig] { rig.api->setRequestTimeout(20000); });
    rig.server.enqueue("/packages/stars/p5/",
                       ScriptedReply::json({{"ResultCode", 200}, {"PackageID", "p5"}, {"Stars", "4"}}).delayed(3000));
    rig.api->setStarsForPackage("p5", 4);
    rig.api->setStarsForPackage("p6", 2);
    QVERIFY(rig.waitForEvent("stars:p6:2"));
    QCOMPARE(rig.events, (QStringList{"error:PackageStars:p5", "stars:p6:2"}));
    QCOMPARE(rig.errors.first().type(), StickerApiRequest::SRT_PackageStars);
    QCOMPARE(rig.errors.first().index(), QStringLiteral("p5"));
    QCOMPARE(rig.errors.first().body().value("Stars"), QJsonValue("4"));
}

// An id from the server, a lookup or a message goes into a path only when it is made of
// letters, digits, "_" and "-"; otherwise the request ends with `error` and nothing is
// sent, not even an authentication.
void tst_StickerApi::unsafeIndexSendsNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("event");
    QTest::newRow("parent folder") << Operation([](StickerApi &a) { a.viewPackage("../admin"); })
                                   << "error:PackageView:../admin";
    QTest::newRow("separator") << Operation([](StickerApi &a) { a.packageDownloadLinks("p1/x"); })
                               << "error:PackageDownload:p1/x";
    QTest::newRow("query") << Operation([](StickerApi &a) { a.openPackage("p1?a=1"); }) << "error:PackageOpen:p1?a=1";
    QTest::newRow("space") << Operation([](StickerApi &a) { a.setStarsForPackage("p 1", 3); })
                           << "error:PackageStars:p 1";
    QTest::newRow("empty category") << Operation([](StickerApi &a) { a.browseCategory("", 0, 20); })
                                    << "error:BrowseCategory:";
    QTest::newRow("non-ASCII letter") << Operation([](StickerApi &a) { a.viewPackage("p\u0661"); })
                                      << "error:PackageView:p\u0661";
}

void tst_StickerApi::unsafeIndexSendsNothing()
{
    QFETCH(Operation, operation);
    QFETCH(QString, event);
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    operation(*rig.api);
    QVERIFY(rig.events.isEmpty());
    QVERIFY(rig.waitForEvent(event));
    rig.api->viewPackage("p_1-a");
    QTRY_COMPARE(rig.server.requests().size(), 2);
    QCOMPARE(rig.paths(), (QStringList{"/authentication/", "/packages/view/p_1-a/"}));
}

// A body that cannot be signed (an unknown hash method) is never sent.
void tst_StickerApi::unsignableRequestSendsNothing()
{
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    Globals::setHashMethod("MD5");
    rig.api->requestStickerUrl(sticker());
    QVERIFY(rig.waitForEvent("error:StickerDownload:"));
    QTest::qWait(50);
    QCOMPARE(rig.server.requests().size(), 0);
}

// The lists in replies: categories by id in text order with the last of an id kept, archive
// links by resolution with unknown names on 0, stars as text, entries without their keys
// skipped.
void tst_StickerApi::replyTables_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("categories 2, 10, 2") << Operation([](StickerApi &a) { a.browseCategories(); })
        << QByteArray("/browse/index/")
        << QByteArray(R"({"ResultCode":200,"Categories":[
               {"ID":"2","Name":"first","Description":"","Thumbnail":""},
               {"ID":"10","Name":"ten","Description":"","Thumbnail":""},
               {"ID":"2","Name":"last","Description":"","Thumbnail":""},
               {"ID":"9","Description":"","Thumbnail":""}]})")
        << "10:ten 2:last";
    QTest::newRow("links xxhdpi and foo") << Operation([](StickerApi &a) { a.packageDownloadLinks("p1"); })
        << QByteArray("/packages/download/p1/")
        << QByteArray(R"({"ResultCode":200,"PackageID":"p1","PackageData":{"xxhdpi":"A","foo":"B"}})")
        << "p1 0:B 5:A";
    QTest::newRow("stars as a number read 0") << Operation([](StickerApi &a) { a.setStarsForPackage("p1", 4); })
        << QByteArray("/packages/stars/p1/") << QByteArray(R"({"ResultCode":200,"PackageID":"p1","Stars":4})")
        << "p1 0";
    QTest::newRow("stars as text") << Operation([](StickerApi &a) { a.setStarsForPackage("p1", 4); })
        << QByteArray("/packages/stars/p1/") << QByteArray(R"({"ResultCode":200,"PackageID":"p1","Stars":"4"})")
        << "p1 4";
    QTest::newRow("packages, one without a title") << Operation([](StickerApi &a) { a.mostStarredStickers(0, 2); })
        << QByteArray("/browse/Star/")
        << QByteArray(R"({"ResultCode":200,"Packages":[{"ID":"a","Price":"1","Thumbnail":"","Downloads":"1"},
               {"ID":"b","Price":"1","Thumbnail":"","Title":"B","Downloads":"1"}]})")
        << "b";
    QTest::newRow("banners, one without a picture") << Operation([](StickerApi &a) { a.getBanners(); })
        << QByteArray("/banner/")
        << QByteArray(R"({"ResultCode":200,"Banners":[{"BannerId":"x","ShowTime":"1"},
               {"BannerId":"y","ShowTime":"1","LocationUrl":"u"}]})")
        << "y";
    QTest::newRow("package details incomplete: no answer") << Operation([](StickerApi &a) { a.viewPackage("p1"); })
        << QByteArray("/packages/view/p1/") << QByteArray(R"({"ResultCode":200,"ID":"p1"})") << "";
    QTest::newRow("sticker URL without URLs still answers") << Operation([](StickerApi &a) { a.requestStickerUrl(sticker()); })
        << QByteArray("/stickers/download/") << QByteArray(R"({"ResultCode":200,"StickerID":"3"})") << "3";
}

void tst_StickerApi::replyTables()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, reply);
    StickerServerRig rig;
    QVERIFY(rig.isReady());
    rig.server.enqueue(path, ScriptedReply::raw(reply));
    QStringList seen;
    StickerApi *api = rig.api.get();
    connect(api, &StickerApi::categories, this, [&seen](const QList<StickerCategory> &cats) {
        for (const StickerCategory &c : cats)
            seen << c.id() + ':' + c.name();
    });
    connect(api, &StickerApi::stickerPackageLinks, this,
            [&seen](const QString &id, const QHash<StickerResolution::Resolution, QString> &links) {
                seen << id;
                QStringList entries;
                for (auto link = links.cbegin(); link != links.cend(); ++link)
                    entries << QString::number(link.key()) + ':' + link.value();
                entries.sort();
                seen << entries;
            });
    connect(api, &StickerApi::starsSet, this,
            [&seen](const QString &id, int stars) { seen << id << QString::number(stars); });
    connect(api, &StickerApi::stickerPackages, this, [&seen](StickerApiRequest::RequestType, const QList<StickerPackage> &list) {
        for (const StickerPackage &p : list)
            seen << p.id();
    });
    connect(api, &StickerApi::bannersReady, this, [&seen](const QList<StickerBanner> &list) {
        for (const StickerBanner &b : list)
            seen << b.bannerId();
    });
    connect(api, &StickerApi::viewPackageInfo, this, [&seen](const StickerPackageInfo &info) { seen << info.id(); });
    connect(api, &StickerApi::urlReady, this, [&seen](const StickerUrl &url) { seen << url.stickerInfo().stickerId(); });
    operation(*api);
    QTRY_COMPARE(rig.server.requestsTo(path).size(), 1);
    QTRY_VERIFY(!rig.api->isBusy());
    QTEST(seen.join(' '), "expected");
    QVERIFY(rig.errors.isEmpty());
}

// The sticker server is reached over TLS with its certificate pinned, as in production.
void tst_StickerApi::overPinnedTls()
{
    StickerServerRig rig(true);
    QVERIFY(rig.isReady());
    rig.api->viewPackage("p7");
    QVERIFY(rig.waitForEvent("view:p7", 10000));
    for (const RecordedRequest &request : rig.server.requests())
        QVERIFY(request.encrypted);
}

QTEST_GUILESS_MAIN(tst_StickerApi)
#include "tst_stickerapi.moc"
