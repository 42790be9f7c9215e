#include "support/HeldThreadPool.h"
#include "support/StickerServerRig.h"
#include "support/StickerZip.h"

#include "files/DownloadManager.h"
#include "files/FileNamingPattern.h"
#include "managers/stickers/StickerManager.h"
#include "model/sticker/StickerMetaTypes.h"
#include "runtime/DataBase.h"
#include "stickers/StickerApi.h"
#include "stickers/StickerArchive.h"
#include "stickers/StickerPackageInstaller.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kDatabaseName = QStringLiteral("stickerManagerDataBase");

struct Answer {
    Command command;
    QVariant value;
};

MessageStickerInfo sticker(const QString &package, const QString &id)
{
    MessageStickerInfo info;
    info.setStickerPackageId(package);
    info.setStickerId(id);
    info.setStickerVersion(QStringLiteral("1"));
    info.setFromUsername(QStringLiteral("bob"));
    return info;
}

QString stickerFolder()
{
    return FileNamingPattern::storageFolder(FileNamingPattern::Stickers).absolutePath();
}

} // namespace

class tst_StickerManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void downloadInstallsAndRestartLoads();
    void packageInfoReportsEachState();
    void cancelWhileTheLinkIsPendingStartsNoDownload();
    void refusalsAreAnsweredAtOnce_data();
    void refusalsAreAnsweredAtOnce();
    void cancelOfARunningDownloadIsNoRefusal();
    void uninstallRemovesFolderIdAndRecord();
    void uninstallOfAStoredButUnloadedPackageDeletesNoFiles();
    void stickerUrlFromFileCacheOrServer();
    void answerWithoutUrlIsNotCached();
    void resetClearsMemoryAndKeepsWorking();
    void packageLinkChoice_data();
    void packageLinkChoice();
    void lookupOfAPackageAsksForItsDetails();

private:
    // A fresh manager on the data left by the last one.
    void restart();
    // Asks for the package and waits until it is installed.
    bool installThroughServer(const QString &id);
    bool waitFor(Command command, const QString &text = QString(), int timeoutMs = 20000);
    QList<Command> commands() const;
    QVariant lastValue(Command command) const;

    std::unique_ptr<StickerServerRig> m_rig;
    StickerManager *m_manager = nullptr;
    QList<Answer> m_answers;
};

void tst_StickerManager::initTestCase()
{
    registerStickerMetaTypes();
    m_rig = std::make_unique<StickerServerRig>();
    QVERIFY(m_rig->isReady());
    DownloadTiming timing;
    timing.retryMs = 50;
    DownloadManager::stickerInstance()->setTiming(timing);
}

void tst_StickerManager::init()
{
    StickerManager::deleteInstance();
    DataBase().remove(kDatabaseName);
    QDir(stickerFolder()).removeRecursively();
    for (int n = 1; n <= 9; ++n)
        m_rig->service.setArchive(QStringLiteral("p%1").arg(n), StickerZip::package(QStringLiteral("p%1").arg(n)));
    restart();
}

void tst_StickerManager::cleanupTestCase()
{
    StickerManager::deleteInstance();
    m_rig.reset();
}

void tst_StickerManager::restart()
{
    StickerManager::deleteInstance();
    m_answers.clear();
    m_manager = StickerManager::instance();
    connect(m_manager, &CommandReceiver::commandResponse, this,
            [this](Command command, const QVariant &value) { m_answers.append({command, value}); });
}

bool tst_StickerManager::waitFor(Command command, const QString &text, int timeoutMs)
{
    const auto seen = [&] {
        for (const Answer &answer : m_answers) {
            if (answer.command == command && (text.isNull() || answer.value.toString() == text))
                return true;
        }
        return false;
    };
    QDeadlineTimer deadline(timeoutMs);
    while (!seen() && !deadline.hasExpired())
        QTest::qWait(5);
    return seen();
}

QList<Command> tst_StickerManager::commands() const
{
    QList<Command> found;
    for (const Answer &answer : m_answers)
        found << answer.command;
    return found;
}

QVariant tst_StickerManager::lastValue(Command command) const
{
    for (int i = m_answers.size() - 1; i >= 0; --i) {
        if (m_answers.at(i).command == command)
            return m_answers.at(i).value;
    }
    return QVariant();
}

bool tst_StickerManager::installThroughServer(const QString &id)
{
    m_manager->processCommand(CMD_StickerPackageDownload, id);
    return waitFor(CMD_StickerInstalled, id);
}

// A package asked for by CMD_StickerPackageDownload is fetched from its link and
// installed: progress, then the group, then the id; its images land under
// "Stickers/<id>/<id>_xxhdpi/", and a restart lists the packages in the order installed.
void tst_StickerManager::downloadInstallsAndRestartLoads()
{
    QVERIFY(installThroughServer(QStringLiteral("p2")));
    const QList<Command> seen = commands();
    QVERIFY(seen.contains(CMD_StickerDownloadProgress));
    QVERIFY(seen.indexOf(CMD_StickerDownloadProgress) < seen.indexOf(CMD_StickerPackageAdded));
    QCOMPARE(seen.indexOf(CMD_StickerPackageAdded) + 1, seen.indexOf(CMD_StickerInstalled));
    QCOMPARE(lastValue(CMD_StickerPackageAdded).value<StickerGroup>().packageNumber(), QStringLiteral("p2"));
    QCOMPARE(lastValue(CMD_StickerDownloadProgress).value<StickerPackageDownloadPair>().packageId(), QStringLiteral("p2"));
    QVERIFY(QFileInfo(stickerFolder() + QStringLiteral("/p2/p2_xxhdpi/1.png")).isFile());
    QVERIFY(m_rig->server.requestsTo(StickerTestService::archivePath(QStringLiteral("p2"))).size() == 1);
    QVERIFY(installThroughServer(QStringLiteral("p1")));

    restart();
    m_manager->processCommand(CMD_InstalledStickers, QVariant());
    QVERIFY(waitFor(CMD_InstalledStickers));
    QStringList ids;
    for (const StickerGroup &group : lastValue(CMD_InstalledStickers).value<QList<StickerGroup>>())
        ids << group.packageNumber();
    QCOMPARE(ids, QStringList({QStringLiteral("p2"), QStringLiteral("p1")}));
}

// Package details carry the package's state here: 0 available (also once the server refused
// its link), 1 at 95 of 100 while it is being extracted, 2 installed.
void tst_StickerManager::packageInfoReportsEachState()
{
    const auto stateOf = [this](const QString &id) {
        m_answers.clear();
        m_manager->processCommand(CMD_StickerPackageInfo, id);
        if (!waitFor(CMD_StickerPackageInfo))
            return QString();
        const auto data = lastValue(CMD_StickerPackageInfo).value<StickerPackageInfoAndInstallationData>();
        return QStringLiteral("%1:%2:%3:%4").arg(data.id()).arg(data.installationState()).arg(data.downloaded()).arg(data.total());
    };
    QCOMPARE(stateOf(QStringLiteral("p5")), QStringLiteral("p5:0:0:0"));

    // A link reply the server refuses gives the package up: it is available again.
    m_rig->server.enqueue("/packages/download/p6/", StickerTestService::resultOnly(500));
    m_manager->processCommand(CMD_StickerPackageDownload, QStringLiteral("p6"));
    QCOMPARE(stateOf(QStringLiteral("p6")), QStringLiteral("p6:0:0:0"));

    // The pool's only thread is held: the archive waits for its extraction.
    HeldThreadPool pool;
    m_manager->processCommand(CMD_StickerPackageDownload, QStringLiteral("p7"));
    QTRY_COMPARE_WITH_TIMEOUT(m_manager->installer()->currentPackageId(), QStringLiteral("p7"), 20000);
    const QString extracting = stateOf(QStringLiteral("p7"));
    pool.release();
    QCOMPARE(extracting, QStringLiteral("p7:1:95:100"));

    QVERIFY(waitFor(CMD_StickerInstalled, QStringLiteral("p7")));
    QCOMPARE(stateOf(QStringLiteral("p7")), QStringLiteral("p7:2:0:0"));
}

// Cancelling while the link is on its way drops the link when it comes: no archive is
// fetched; a later request for the package is served again.
void tst_StickerManager::cancelWhileTheLinkIsPendingStartsNoDownload()
{
    QSignalSpy links(m_manager->api(), &StickerApi::stickerPackageLinks);
    m_manager->processCommand(CMD_StickerPackageDownload, QStringLiteral("p3"));
    m_manager->processCommand(CMD_StickerCancelDownload, QStringLiteral("p3"));
    QVERIFY(links.wait(20000));
    QCOMPARE(DownloadManager::stickerInstance()->pendingCount(), 0);
    QVERIFY(m_rig->server.requestsTo(StickerTestService::archivePath(QStringLiteral("p3"))).isEmpty());
    QVERIFY(!commands().contains(CMD_StickerDownloadProgress));
    // The user let it go: that is no refusal to tell of.
    QVERIFY(!commands().contains(CMD_StickerCancelDownload));

    QVERIFY(installThroughServer(QStringLiteral("p3")));
}

// Whatever ends a package's road without an install (the link refused or unusable, the
// archive missing on its server or refused by the installer) is answered at once with
// CMD_StickerCancelDownload and the id: the package page goes back to idle instead of
// showing a download that will never end. The package is then available again, and a later
// request is served.
void tst_StickerManager::refusalsAreAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("linkPath");       // queued reply for the package's link
    QTest::addColumn<ScriptedReply>("linkReply");
    QTest::addColumn<QByteArray>("archive");        // empty: none on its server
    const ScriptedReply none;
    const QByteArray good = StickerZip::package(QStringLiteral("p4"));
    QTest::newRow("an archive that is no zip") << "p4" << QByteArray() << none << QByteArray("PK\x03\x04 not a zip");
    QTest::newRow("an archive the installer refuses: entries escaping its folder")
            << "p4" << QByteArray() << none
            << StickerZip::write({StickerZip::file("../escape.png", "x"), StickerZip::file("p4.xml", "<a/>")});
    // No archive was ever given for this package: its link leads to a 404.
    QTest::newRow("an archive its server does not hold") << "p12" << QByteArray() << none << QByteArray();
    QTest::newRow("a link the server refuses") << "p4" << QByteArray("/packages/download/p4/")
                                               << StickerTestService::resultOnly(500) << good;
    QTest::newRow("a link that is no http")
            << "p4" << QByteArray("/packages/download/p4/")
            << ScriptedReply::json({{"ResultCode", 200}, {"PackageID", "p4"},
                                    {"PackageData", QJsonObject{{"xxhdpi", "ftp://127.0.0.1/p4.zip"}}}})
            << good;
}

void tst_StickerManager::refusalsAreAnsweredAtOnce()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, linkPath);
    QFETCH(ScriptedReply, linkReply);
    QFETCH(QByteArray, archive);
    if (!archive.isEmpty())
        m_rig->service.setArchive(id, archive);
    if (!linkPath.isEmpty())
        m_rig->server.enqueue(linkPath, linkReply);
    QElapsedTimer clock;
    clock.start();
    m_manager->processCommand(CMD_StickerPackageDownload, id);
    QVERIFY(waitFor(CMD_StickerCancelDownload, id, 20000));
    // The downloads' own retries are 50 ms apart here; nothing waits for a long time-out.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!commands().contains(CMD_StickerInstalled));
    QCOMPARE(m_manager->installedPackageList().size(), 0);

    m_answers.clear();
    m_manager->processCommand(CMD_StickerPackageInfo, id);
    QVERIFY(waitFor(CMD_StickerPackageInfo));
    QCOMPARE(lastValue(CMD_StickerPackageInfo).value<StickerPackageInfoAndInstallationData>().installationState(),
             int(StickerPackageInfoAndInstallationData::Available));

    m_rig->service.setArchive(id, StickerZip::package(id));
    QVERIFY(installThroughServer(id));
}

// The user's cancel of an archive under way ends it without the refusal's answer.
void tst_StickerManager::cancelOfARunningDownloadIsNoRefusal()
{
    const QString id = QStringLiteral("p5");
    m_rig->server.enqueue(StickerTestService::archivePath(id),
                          ScriptedReply::file(StickerZip::package(id, 4, 4096), "p5.zip").trickled(64, 50));
    m_manager->processCommand(CMD_StickerPackageDownload, id);
    QVERIFY(waitFor(CMD_StickerDownloadProgress));
    m_manager->processCommand(CMD_StickerCancelDownload, id);
    QTRY_COMPARE(DownloadManager::stickerInstance()->pendingCount(), 0);
    QTest::qWait(200);
    QVERIFY(!commands().contains(CMD_StickerCancelDownload));
    QVERIFY(!commands().contains(CMD_StickerInstalled));
}

// Uninstalling removes the package folder, the stored id and record; it is answered with
// the id and stays gone after a restart.
void tst_StickerManager::uninstallRemovesFolderIdAndRecord()
{
    QVERIFY(installThroughServer(QStringLiteral("p1")));
    QVERIFY(installThroughServer(QStringLiteral("p2")));
    m_manager->processCommand(CMD_StickerUninstall, QStringLiteral("p1"));
    QVERIFY(waitFor(CMD_StickerUninstall, QStringLiteral("p1")));
    QVERIFY(!QFileInfo::exists(stickerFolder() + QStringLiteral("/p1")));
    QVERIFY(QFileInfo::exists(stickerFolder() + QStringLiteral("/p2/p2_xxhdpi/1.png")));

    restart();
    QCOMPARE(m_manager->installedPackageList().size(), 1);
    QCOMPARE(m_manager->installedPackageList().first().packageNumber(), QStringLiteral("p2"));
    StickerManager::deleteInstance();
    DataBase database;
    database.setDBName(kDatabaseName, true);
    QVERIFY(!database.contains(QStringLiteral("package_p1")));
    QVERIFY(database.contains(QStringLiteral("package_p2")));
}

// A package whose id is stored but whose record did not load is not installed: uninstalling
// it deletes no files, and still removes the id.
void tst_StickerManager::uninstallOfAStoredButUnloadedPackageDeletesNoFiles()
{
    StickerManager::deleteInstance();
    {
        DataBase database;
        database.setDBName(kDatabaseName, true);
        QVERIFY(database.putString(QStringLiteral("_installedPackages"), QStringLiteral("p9")));
    }
    const QString kept = stickerFolder() + QStringLiteral("/p9/p9_xxhdpi/1.png");
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    restart();
    QVERIFY(m_manager->installedPackageList().isEmpty());
    m_manager->processCommand(CMD_StickerUninstall, QStringLiteral("p9"));
    QVERIFY(waitFor(CMD_StickerUninstall, QStringLiteral("p9")));
    QVERIFY(QFileInfo::exists(kept));
    StickerManager::deleteInstance();
    DataBase database;
    database.setDBName(kDatabaseName, true);
    QString ids;
    QVERIFY(!database.getString(QStringLiteral("_installedPackages"), ids) || ids.isEmpty());
}

// A sticker resolves to its installed image; without the image (or the package) to the
// cached URLs; without those it is asked of the server, whose answer is cached and found
// again, also once the package is gone.
void tst_StickerManager::stickerUrlFromFileCacheOrServer()
{
    QVERIFY(installThroughServer(QStringLiteral("p1")));
    StickerUrl url;
    QString local;
    QVERIFY(m_manager->getStickerUrl(sticker(QStringLiteral("p1"), QStringLiteral("2")), url, local));
    QCOMPARE(local, stickerFolder() + QStringLiteral("/p1/p1_xxhdpi/2.png"));

    QFile::remove(local);
    QSignalSpy ready(m_manager, &StickerManager::stickerUrlReady);
    QVERIFY(!m_manager->getStickerUrl(sticker(QStringLiteral("p1"), QStringLiteral("2")), url, local));
    QVERIFY(local.isEmpty());
    QVERIFY(ready.wait(20000));
    QVERIFY(!ready.first().first().value<StickerUrl>().bestUrl().isEmpty());

    m_manager->processCommand(CMD_StickerUninstall, QStringLiteral("p1"));
    const int asked = m_rig->server.requestsTo("/stickers/download/").size();
    StickerUrl cached;
    QVERIFY(m_manager->getStickerUrl(sticker(QStringLiteral("p1"), QStringLiteral("2")), cached, local));
    QVERIFY(local.isEmpty());
    QCOMPARE(cached.bestUrl(), ready.first().first().value<StickerUrl>().bestUrl());
    QCOMPARE(cached.stickerInfo(), sticker(QStringLiteral("p1"), QStringLiteral("2")));
    QTest::qWait(20);
    QCOMPARE(m_rig->server.requestsTo("/stickers/download/").size(), asked);
}

// One answer without any URL is passed on but not kept, so the sticker is asked for again
// next time and a good answer then sticks.
void tst_StickerManager::answerWithoutUrlIsNotCached()
{
    const MessageStickerInfo info = sticker(QStringLiteral("p4"), QStringLiteral("1"));
    m_rig->server.enqueue("/stickers/download/",
                          ScriptedReply::json({{"ResultCode", 200}, {"StickerID", "1"}, {"PackageStickerID", "p4"},
                                               {"StickerVersion", "1"}, {"FromUsername", "bob"}}));
    QSignalSpy ready(m_manager, &StickerManager::stickerUrlReady);
    StickerUrl url;
    QString local;
    QVERIFY(!m_manager->getStickerUrl(info, url, local));
    QVERIFY(ready.wait(20000));
    QVERIFY(ready.first().first().value<StickerUrl>().bestUrl().isEmpty());

    QVERIFY(!m_manager->getStickerUrl(info, url, local));
    QVERIFY(ready.wait(20000));
    QVERIFY(m_manager->getStickerUrl(info, url, local));
    QVERIFY(!url.bestUrl().isEmpty());
}

// The server-ordered reset forgets the installed packages and leaves an open, empty
// database: a later installation is stored and survives a restart.
void tst_StickerManager::resetClearsMemoryAndKeepsWorking()
{
    QVERIFY(installThroughServer(QStringLiteral("p1")));
    QSignalSpy knocked(m_manager, &AbstractManager::knockFinished);
    m_manager->knockStart();
    QCOMPARE(knocked.size(), 1);
    QVERIFY(m_manager->installedPackageList().isEmpty());

    QVERIFY(installThroughServer(QStringLiteral("p2")));
    restart();
    QCOMPARE(m_manager->installedPackageList().size(), 1);
    QCOMPARE(m_manager->installedPackageList().first().packageNumber(), QStringLiteral("p2"));
}

// The archive link: "xxhdpi" (the folder images are looked for in) first, then the lowest
// resolution with a link; links other than http and https are never followed.
void tst_StickerManager::packageLinkChoice_data()
{
    QTest::addColumn<StickerLinks>("links");
    QTest::addColumn<QString>("chosen");
    using R = StickerResolution::Resolution;
    // A closed port: the queue holds the link, nothing is fetched.
    const QString http = QStringLiteral("http://127.0.0.1:1/");
    QTest::newRow("xxhdpi first") << StickerLinks{{R::Hdpi, http + "h"}, {R::Xxhdpi, http + "xx"}} << http + "xx";
    QTest::newRow("lowest otherwise") << StickerLinks{{R::Xhdpi, http + "x"}, {R::Mdpi, http + "m"}} << http + "m";
    QTest::newRow("empty links skipped") << StickerLinks{{R::Ldpi, ""}, {R::Hdpi, http + "h"}} << http + "h";
    QTest::newRow("file link refused") << StickerLinks{{R::Xxhdpi, "file:///etc/passwd"}, {R::Hdpi, "https://127.0.0.1:1/h"}}
                                       << "https://127.0.0.1:1/h";
    QTest::newRow("nothing usable") << StickerLinks{{R::Mdpi, "ftp://127.0.0.1:1/m"}} << "";
}

void tst_StickerManager::packageLinkChoice()
{
    QFETCH(StickerLinks, links);
    QFETCH(QString, chosen);
    // The chosen link is what the download queue is asked for.
    const QString id = QStringLiteral("p8");
    QMetaObject::invokeMethod(m_manager, "stickerPackageLinks", Q_ARG(QString, id), Q_ARG(StickerLinks, links));
    QCOMPARE(DownloadManager::stickerInstance()->pendingCount(), chosen.isEmpty() ? 0 : 1);
    if (!chosen.isEmpty()) {
        // A package's request carries its cap, the installer's.
        QNetworkRequest expected(QUrl(chosen, QUrl::TolerantMode));
        Downloader::setMaxBytes(expected, StickerArchive::kMaxTotalBytes);
        QVERIFY(DownloadManager::stickerInstance()->isOnQueue(expected));
    }
    m_manager->processCommand(CMD_StickerCancelDownload, id);
}

// A lookup that found a sticker package brings its details as the package details answer;
// a lookup of another kind asks for nothing.
void tst_StickerManager::lookupOfAPackageAsksForItsDetails()
{
    const QJsonObject package{{"ID", "p2"}, {"Price", "0"}, {"Thumbnail", "t"}, {"Title", "P"}, {"Downloads", "1"}};
    LookupResult other;
    QVERIFY(other.fromJson({{"Type", "CHANNEL_DATA"}, {"Key", "p3"}, {"MetaData", QJsonObject{{"ID", "p3"}}}}));
    LookupResult found;
    QVERIFY(found.fromJson({{"Type", "STICKER_PACKAGE_DATA"}, {"Key", "p2"}, {"MetaData", package}}));
    m_manager->processStickerLookUp(other);
    m_manager->processStickerLookUp(found);
    QVERIFY(waitFor(CMD_StickerPackageInfo));
    QCOMPARE(lastValue(CMD_StickerPackageInfo).value<StickerPackageInfoAndInstallationData>().id(), QStringLiteral("p2"));
    QCOMPARE(m_rig->server.requestsTo("/packages/view/p3/").size(), 0);
}

QTEST_GUILESS_MAIN(tst_StickerManager)
#include "tst_stickermanager.moc"
