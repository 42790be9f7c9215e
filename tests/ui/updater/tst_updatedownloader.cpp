#include "network/ServiceEndpoints.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/UpdatePackageMaker.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestPki.h"
#include "testserver/UpdateTestService.h"
#include "updater/AppController.h"
#include "updater/UpdateDownloader.h"
#include "updater/UpdateMarker.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kBuildVersion = QStringLiteral("1.0.15");
const QString kNextVersion = QStringLiteral("1.0.16");
const QString kTestProgram = QStringLiteral("tools/testprograms/kelvani-testprogram");
const QByteArray kOldProgram = QByteArrayLiteral("#!/bin/sh\necho old\n");
const QString kDescription = QStringLiteral("Faster chats.\nFewer crashes.");
constexpr int kRetryMs = 60000;
constexpr int kIdleMs = 3600000;
constexpr int kNoCheck = -1;
constexpr int kRequestTimeoutMs = 1500;
constexpr int kOwnerOnly = 0x7700;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray program(int size)
{
    const QByteArray line = QByteArrayLiteral("\x7f" "ELF stand-in program line with some entropy 42\n");
    return line.repeated(size / line.size() + 1).left(size);
}

// The exit code the event loop is asked for by what already happened; 0 when none.
int pendingExitCode()
{
    // The application's own loop, as main runs it: an exit request ends it for good.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    timeout.start(50);
    return QCoreApplication::exec();
}

enum class Path { User, Forced };

} // namespace

Q_DECLARE_METATYPE(UpdatePackageMaker::Fault)
Q_DECLARE_METATYPE(Path)

class tst_UpdateDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionToNumber_data();
    void versionToNumber();
    void checkCycle_data();
    void checkCycle();
    void packageNamedByDigitsOnly_data();
    void packageNamedByDigitsOnly();
    void downloadedUpdateIsRecorded();
    void startDecision_data();
    void startDecision();
    void changedPackageIsDownloadedAgain();
    void oversizedPackageIsRefused();
    void refusedPackages_data();
    void refusedPackages();
    void userInstallHandsOver();
    void unwritableProgramKeepsPackage();

private:
    std::unique_ptr<UpdateDownloader> makeDownloader(const QString &version = kBuildVersion);
    // Runs one check against the server until the package is announced.
    bool download(const QString &version, bool forced, const QByteArray &package);
    // Whether this build takes the test's signing key from the environment: only a test
    // build does (KELVANI_UPDATE_OVERRIDES); the program a user runs installs only what a
    // key of its own build signed, so a package of the test's can never install there.
    bool takesTheTestKey() const { return ServiceEndpoints::updatePublicKeys().contains(m_maker.publicKey()); }

    TestHttpServer m_server;
    UpdateTestService m_service{&m_server};
    UpdatePackageMaker m_maker;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_updateFolder;
    QString m_updateProgram;
    QString m_installedProgram;
    QList<QPair<QString, QStringList>> m_started;
};

void tst_UpdateDownloader::initTestCase()
{
    TestSupport::useUsualUmask();
    TestPki &pki = TestPki::instance();
    const TestPki::Identity identity = pki.server(QStringLiteral("update server"), QStringLiteral("update authority"));
    QVERIFY2(!identity.isNull(), qPrintable(pki.lastError()));
    QVERIFY(m_server.startTls(identity.certificate, identity.key));
    // The updater trusts the system's authorities; the test authority joins them.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(pki.authority(QStringLiteral("update authority")).certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
    qputenv("KELVANI_UPDATE_URL", m_service.baseUrl().toUtf8());
    qputenv("KELVANI_UPDATE_KEYS", m_maker.publicKeyBase64());
}

void tst_UpdateDownloader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("app")));
    m_updateFolder = m_dir->filePath(QStringLiteral("Update"));
    m_updateProgram = m_dir->filePath(QStringLiteral("app/a.exe"));
    m_installedProgram = m_dir->filePath(QStringLiteral("app/kelvani-desktop"));
    QVERIFY(writeFile(m_installedProgram, kOldProgram));
    m_server.clearRecords();
    m_started.clear();
    AppController::setProcessStarter([this](const QString &program, const QStringList &arguments) {
        m_started.append({program, arguments});
        return true;
    });
}

void tst_UpdateDownloader::cleanup()
{
    AppController::setProcessStarter({});
    m_dir.reset();
}

std::unique_ptr<UpdateDownloader> tst_UpdateDownloader::makeDownloader(const QString &version)
{
    auto downloader = std::make_unique<UpdateDownloader>();
    UpdateDownloader::Timings timings;
    timings.notifyMs = 20;
    timings.requestTimeoutMs = kRequestTimeoutMs;
    downloader->setTimings(timings);
    downloader->setInstallation({m_updateFolder, m_updateProgram, m_installedProgram, version});
    return downloader;
}

bool tst_UpdateDownloader::download(const QString &version, bool forced, const QByteArray &package)
{
    m_service.setDescription(version, forced, kDescription, kBuildVersion);
    m_service.setPackage(version, package);
    const auto downloader = makeDownloader();
    QSignalSpy announced(downloader.get(), &UpdateDownloader::updateIsAvailable);
    downloader->checkUpdate();
    return announced.wait(10000);
}

void tst_UpdateDownloader::versionToNumber_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("number");
    QTest::newRow("this build") << "1.0.15" << qint64(1000015);
    QTest::newRow("leading zero") << "1.0.015" << qint64(1000015);
    QTest::newRow("two parts") << "1.2" << qint64(0);
    QTest::newRow("four parts") << "1.0.15.1" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("large first part") << "3000.0.0" << qint64(3000000000);
    QTest::newRow("a part that is not a number") << "1.x.15" << qint64(1000015 - 0);
    QTest::newRow("a signed part") << "1.0.-15" << qint64(1000000);
    QTest::newRow("a part out of range") << "1.0.99999999999999999999" << qint64(1000000);
}

// Versions compare as numbers: three decimal parts, in 64 bits; anything else is 0 and
// never newer than this build.
void tst_UpdateDownloader::versionToNumber()
{
    QFETCH(QString, version);
    QFETCH(qint64, number);
    QCOMPARE(UpdateDownloader::versionToNumber(version), number);
}

void tst_UpdateDownloader::checkCycle_data()
{
    QTest::addColumn<ScriptedReply>("description");
    QTest::addColumn<ScriptedReply>("package");
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("webSite");
    const auto describe = [](const QString &version, const QString &webSite = QStringLiteral("1.0.15")) {
        return ScriptedReply::json({{"AppVersion", version}, {"ForceUpdate", false},
                                    {"UpdateDescription", "d"}, {"WebSiteAppVersion", webSite}});
    };
    const ScriptedReply package = ScriptedReply::raw(UpdatePackageMaker().make(program(100000), kNextVersion));
    const ScriptedReply missing = ScriptedReply::raw("not here", 404);
    QTest::newRow("description 404") << missing << package << QList<int>{kRetryMs} << false << false;
    QTest::newRow("description empty") << ScriptedReply::raw({}) << package << QList<int>{kRetryMs} << false << false;
    QTest::newRow("description not JSON") << ScriptedReply::raw("<html/>") << package << QList<int>{kNoCheck} << false
                                          << false;
    QTest::newRow("description lacks the web-site version")
        << ScriptedReply::json({{"AppVersion", "1.0.16"}, {"ForceUpdate", false}, {"UpdateDescription", "d"}})
        << package << QList<int>{kNoCheck} << false << false;
    QTest::newRow("description redirects") << ScriptedReply{}.withStatus(302) << package << QList<int>{kRetryMs}
                                           << false << false;
    // Outside input is bounded: a description past its cap is refused while it arrives, and
    // one that stalls or trickles ends at the time-out like a failure.
    QTest::newRow("description never ends") << ScriptedReply::stream() << package << QList<int>{kNoCheck}
                                            << false << false;
    QTest::newRow("description declares 1 MB") << ScriptedReply::stream(1024 * 1024) << package
                                                << QList<int>{kNoCheck} << false << false;
    QTest::newRow("description stalls") << ScriptedReply::silence() << package << QList<int>{kRetryMs} << false
                                        << false;
    QTest::newRow("description trickles") << ScriptedReply::stream(-1, 50) << package << QList<int>{kRetryMs}
                                          << false << false;
    QTest::newRow("nothing newer") << describe(kBuildVersion) << package << QList<int>{kIdleMs} << false << false;
    QTest::newRow("nothing newer, a newer web site") << describe(kBuildVersion, "1.0.20") << package
                                                     << QList<int>{kIdleMs} << false << true;
    QTest::newRow("package downloaded") << describe(kNextVersion) << package << QList<int>{kNoCheck, kNoCheck}
                                        << true << false;
    QTest::newRow("package 404") << describe(kNextVersion) << missing << QList<int>{kNoCheck, kRetryMs} << false
                                 << false;
    QTest::newRow("package cut short") << describe(kNextVersion) << package.cutAfter(100)
                                       << QList<int>{kNoCheck, kRetryMs} << false << false;
}

// Each check schedules the next one as the cycle's table says: soon after a failure,
// hourly when there is nothing to fetch, none while a download runs, after one completes
// or after a description the client cannot read.
void tst_UpdateDownloader::checkCycle()
{
    QFETCH(ScriptedReply, description);
    QFETCH(ScriptedReply, package);
    QFETCH(QList<int>, checks);
    QFETCH(bool, announced);
    QFETCH(bool, webSite);
    m_service.setDescriptionReply(description);
    m_service.setPackageReply(kNextVersion, package);
    const auto downloader = makeDownloader();
    QSignalSpy next(downloader.get(), &UpdateDownloader::nextCheck);
    QSignalSpy announcements(downloader.get(), &UpdateDownloader::updateIsAvailable);
    QSignalSpy webSiteSignals(downloader.get(), &UpdateDownloader::webSiteupdateIsAvailable);
    TestSupport::resetPeakResident();
    downloader->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(next.count(), checks.size(), 10000);
    const qint64 peak = TestSupport::peakResidentBytes();
    QVERIFY2(peak > 0 && peak < 150 * 1024 * 1024, qPrintable(QString::number(peak)));
    QList<int> seen;
    for (const QList<QVariant> &arguments : next)
        seen.append(arguments.first().toInt());
    QCOMPARE(seen, checks);
    QCOMPARE(announcements.count(), announced ? 1 : 0);
    QCOMPARE(webSiteSignals.count(), webSite ? 1 : 0);
    QCOMPARE(QFileInfo::exists(m_updateFolder + QStringLiteral("/kda.up")), announced);
    QCOMPARE(m_server.requestsTo(UpdateTestService::descriptionPath()).size(), 1);
}

void tst_UpdateDownloader::packageNamedByDigitsOnly_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("a path in it") << "2.0/evil.0";
    QTest::newRow("a query in it") << "2.0.0?x=1";
    QTest::newRow("a letter in it") << "1.x.16";
}

// The announced version names the package in its address: a description whose version is
// more than digits and the dots between them is refused, no package is asked for and the
// checks stop, as after any description the client cannot take.
void tst_UpdateDownloader::packageNamedByDigitsOnly()
{
    QFETCH(QString, version);
    LogCapture log(Logger::Warning);
    m_service.setDescriptionReply(ScriptedReply::json({{"AppVersion", version}, {"ForceUpdate", false},
                                                       {"UpdateDescription", "d"}, {"WebSiteAppVersion", "1.0.15"}}));
    const auto downloader = makeDownloader();
    QSignalSpy next(downloader.get(), &UpdateDownloader::nextCheck);
    downloader->checkUpdate();
    const QString refusal = QStringLiteral("refused the update description");
    QTRY_COMPARE_WITH_TIMEOUT(log.linesWith(refusal).size(), 1, 10000);
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), kNoCheck);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().path, UpdateTestService::descriptionPath());
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/appUpdate.Info")));
}

// A completed download leaves the package byte for byte and a state file that the
// configured key and IV decrypt to the description plus the package's size and MD5, both the
// owner's only; the interface is told with the description's values.
void tst_UpdateDownloader::downloadedUpdateIsRecorded()
{
    const QByteArray package = m_maker.make(program(300000), kNextVersion);
    m_service.setDescription(kNextVersion, true, kDescription, kBuildVersion);
    m_service.setPackage(kNextVersion, package);
    const auto downloader = makeDownloader();
    QSignalSpy announced(downloader.get(), &UpdateDownloader::updateIsAvailable);
    downloader->checkUpdate();
    QVERIFY(announced.wait(10000));
    QCOMPARE(announced.first(), (QList<QVariant>{kNextVersion, true, kDescription}));
    QVERIFY(readAll(m_updateFolder + QStringLiteral("/kda.up")) == package);

    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"enc", "-d", "-aes-128-cbc", "-K", ServiceEndpoints::updateStateKey().toHex(), "-iv",
                   ServiceEndpoints::updateStateIv().toHex(), "-in", m_updateFolder + QStringLiteral("/appUpdate.Info")});
    QVERIFY(openssl.waitForFinished(10000));
    QCOMPARE(openssl.exitCode(), 0);
    const QJsonObject state = QJsonDocument::fromJson(openssl.readAllStandardOutput()).object();
    QCOMPARE(state.value("AppVersion").toString(), kNextVersion);
    QCOMPARE(state.value("UpdateFileSize").toInt(), package.size());
    QCOMPARE(state.value("UpdateFileHash").toString(),
             QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()));
    // The folder and what lies in it are the user's only, whatever the umask.
    QCOMPARE(TestSupport::openToOthers(m_updateFolder), QStringList());
}

void tst_UpdateDownloader::startDecision_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("kept");
    QTest::newRow("newer, announced") << kNextVersion << false << false << true;
    QTest::newRow("newer and forced, installed before any window") << kNextVersion << true << true << false;
    QTest::newRow("this build's version, leftovers removed") << kBuildVersion << false << false << false;
}

// At start a newer intact update is announced, or installed at once when forced; any
// other local update is removed with its leftovers, the description file excepted.
void tst_UpdateDownloader::startDecision()
{
    QFETCH(QString, version);
    QFETCH(bool, forced);
    QFETCH(bool, handedOver);
    QFETCH(bool, kept);
    if (handedOver && !takesTheTestKey())
        QSKIP("this build installs only what its own keys signed (no KELVANI_UPDATE_OVERRIDES): "
              "the test's package cannot install");
    const QByteArray newProgram = program(200000);
    QVERIFY(download(kNextVersion, forced, m_maker.make(newProgram, kNextVersion)));
    QVERIFY(writeFile(m_updateFolder + QStringLiteral("/updateDescription.txt"), "shown after the restart"));
    if (!handedOver)
        QVERIFY(writeFile(m_updateProgram, "leftover"));

    // "This build's version" row: the same files, seen by the build that installed them.
    const auto downloader = makeDownloader(version == kBuildVersion ? kNextVersion : kBuildVersion);
    QSignalSpy next(downloader.get(), &UpdateDownloader::nextCheck);
    QSignalSpy announced(downloader.get(), &UpdateDownloader::updateIsAvailable);
    QCOMPARE(downloader->initUpdateCheck(), handedOver);
    QCOMPARE(QFileInfo::exists(m_updateFolder + QStringLiteral("/updateDescription.txt")), true);
    if (handedOver) {
        QVERIFY(readAll(m_updateProgram) == newProgram);
        QCOMPARE(int(QFileInfo(m_updateProgram).permissions() & 0x7777), kOwnerOnly);
        QCOMPARE(m_started.size(), 1);
        QCOMPARE(m_started.first().first, m_updateProgram);
        QCOMPARE(m_started.first().second, (QStringList{QStringLiteral("UpdateMode"), m_installedProgram}));
        QCOMPARE(readAll(m_updateFolder + QStringLiteral("/updateDescription.txt")), kDescription.toUtf8());
        QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/kda.up")));
        QCOMPARE(pendingExitCode(), 0);
        return;
    }
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.first().first().toInt(), kRetryMs);
    QCOMPARE(QFileInfo::exists(m_updateFolder + QStringLiteral("/kda.up")), kept);
    QCOMPARE(QFileInfo::exists(m_updateFolder + QStringLiteral("/appUpdate.Info")), kept);
    QCOMPARE(QFileInfo::exists(m_updateProgram), kept);
    QCOMPARE(announced.wait(500), kept);
    QVERIFY(m_started.isEmpty());
}

// A package changed on disk after its download is deleted at the next start with the whole
// local update, and the following check downloads it again.
void tst_UpdateDownloader::changedPackageIsDownloadedAgain()
{
    const QByteArray package = m_maker.make(program(200000), kNextVersion);
    QVERIFY(download(kNextVersion, false, package));
    QFile stored(m_updateFolder + QStringLiteral("/kda.up"));
    QVERIFY(stored.open(QIODevice::ReadWrite));
    stored.seek(100);
    stored.write("X");
    stored.close();

    const auto downloader = makeDownloader();
    QSignalSpy announced(downloader.get(), &UpdateDownloader::updateIsAvailable);
    QVERIFY(!downloader->initUpdateCheck());
    QVERIFY(!stored.exists());
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/appUpdate.Info")));
    downloader->checkUpdate();
    QVERIFY(announced.wait(10000));
    QVERIFY(readAll(stored.fileName()) == package);
    QCOMPARE(m_server.requestsTo(UpdateTestService::packagePath(kNextVersion)).size(), 2);
}

// A package reply above the cap is cut off and nothing of it stays: the old package is
// kept, no temporary file is left, nothing is announced and this run checks no more.
void tst_UpdateDownloader::oversizedPackageIsRefused()
{
    QVERIFY(QDir().mkpath(m_updateFolder));
    QVERIFY(writeFile(m_updateFolder + QStringLiteral("/kda.up"), "older package"));
    m_service.setDescription(kNextVersion, false, kDescription, kBuildVersion);
    m_service.setPackage(kNextVersion, QByteArray(3 << 20, 'p'));
    const auto downloader = makeDownloader();
    downloader->setMaxPackageBytes(1 << 20);
    QSignalSpy next(downloader.get(), &UpdateDownloader::nextCheck);
    QSignalSpy announced(downloader.get(), &UpdateDownloader::updateIsAvailable);
    downloader->checkUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(next.count(), 2, 10000);
    QCOMPARE(next.last().first().toInt(), kNoCheck);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(QDir(m_updateFolder).entryList(QDir::Files),
             (QStringList{QStringLiteral("appUpdate.Info"), QStringLiteral("kda.up")}));
    QCOMPARE(readAll(m_updateFolder + QStringLiteral("/kda.up")), QByteArray("older package"));
}

void tst_UpdateDownloader::refusedPackages_data()
{
    QTest::addColumn<UpdatePackageMaker::Fault>("fault");
    QTest::addColumn<QString>("signedVersion");
    QTest::addColumn<Path>("path");
    using Fault = UpdatePackageMaker::Fault;
    const struct {
        const char *name;
        Fault fault;
        QString signedVersion;
    } rows[] = {
        {"unsigned", Fault::Unsigned, kNextVersion},
        {"signed by another key", Fault::OtherKey, kNextVersion},
        {"signature over other bytes", Fault::OtherBytes, kNextVersion},
        {"a flipped byte in the data", Fault::FlippedData, kNextVersion},
        {"an older version offered as newer", Fault::None, QStringLiteral("1.0.14")},
    };
    for (const auto &row : rows) {
        QTest::addRow("%s, user", row.name) << row.fault << row.signedVersion << Path::User;
        QTest::addRow("%s, forced at start", row.name) << row.fault << row.signedVersion << Path::Forced;
    }
}

// Downloaded code never runs unchecked: a package that is not the configured key's
// signature of this very program for this very version writes no program, starts
// nothing, asks for no exit code 10 and removes the local update, on both paths.
void tst_UpdateDownloader::refusedPackages()
{
    QFETCH(UpdatePackageMaker::Fault, fault);
    QFETCH(QString, signedVersion);
    QFETCH(Path, path);
    QVERIFY(download(kNextVersion, path == Path::Forced, m_maker.make(program(200000), signedVersion, fault)));

    const auto downloader = makeDownloader();
    if (path == Path::Forced)
        QVERIFY(!downloader->initUpdateCheck());
    else
        downloader->checkAndUpdateAppByUser();
    QCOMPARE(pendingExitCode(), 0);
    QVERIFY(!QFileInfo::exists(m_updateProgram));
    QVERIFY(!QFileInfo::exists(UpdateMarker::markerPath(m_updateProgram)));
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/kda.up")));
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/appUpdate.Info")));
    QVERIFY(m_started.isEmpty());
}

// End to end: the user's install writes the new program owner-only beside the old one and
// asks for exit code 10; the relay then puts it in place and starts it, and the next start,
// as the new version, removes what is left.
void tst_UpdateDownloader::userInstallHandsOver()
{
    if (!takesTheTestKey())
        QSKIP("this build installs only what its own keys signed (no KELVANI_UPDATE_OVERRIDES): "
              "the test's package cannot install");
    const QByteArray newProgram = readAll(TestSupport::builtProgram(kTestProgram));
    QVERIFY(!newProgram.isEmpty());
    QVERIFY(download(kNextVersion, false, m_maker.make(newProgram, kNextVersion)));

    const auto downloader = makeDownloader();
    downloader->checkAndUpdateAppByUser();
    QCOMPARE(pendingExitCode(), int(AppController::ExitUpdate));
    QVERIFY(readAll(m_updateProgram) == newProgram);
    QCOMPARE(int(QFileInfo(m_updateProgram).permissions() & 0x7777), kOwnerOnly);
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/kda.up")));

    AppController::runExtractedExeFileOnUpdateMode(m_updateProgram, m_installedProgram);
    QCOMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().second, (QStringList{QStringLiteral("UpdateMode"), m_installedProgram}));
    QProcess relay;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString runs = m_dir->filePath(QStringLiteral("runs"));
    environment.insert(QStringLiteral("KELVANI_TESTPROGRAM_MARKER"), runs);
    relay.setProcessEnvironment(environment);
    relay.start(m_started.first().first, m_started.first().second);
    QVERIFY(relay.waitForFinished(10000));
    QCOMPARE(relay.exitCode(), 0);
    QVERIFY(readAll(m_installedProgram) == newProgram);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(runs), m_installedProgram.toUtf8() + '\n', 10000);

    const auto nextStart = makeDownloader(kNextVersion);
    QVERIFY(!nextStart->initUpdateCheck());
    QVERIFY(!QFileInfo::exists(m_updateProgram));
    QVERIFY(!QFileInfo::exists(m_updateFolder + QStringLiteral("/appUpdate.Info")));
    QCOMPARE(readAll(m_updateFolder + QStringLiteral("/updateDescription.txt")), kDescription.toUtf8());
}

// When the new program cannot be written the install fails whole: no exit code 10, the
// package stays for a later try, and the old program is untouched.
void tst_UpdateDownloader::unwritableProgramKeepsPackage()
{
    if (!takesTheTestKey())
        QSKIP("this build installs only what its own keys signed (no KELVANI_UPDATE_OVERRIDES): "
              "the test's package cannot install");
    const QByteArray package = m_maker.make(program(200000), kNextVersion);
    QVERIFY(download(kNextVersion, false, package));
    m_updateProgram = m_dir->filePath(QStringLiteral("app/gone/a.exe"));

    const auto downloader = makeDownloader();
    QVERIFY(!downloader->UpdateApp());
    QCOMPARE(pendingExitCode(), 0);
    QVERIFY(readAll(m_updateFolder + QStringLiteral("/kda.up")) == package);
    QCOMPARE(readAll(m_installedProgram), kOldProgram);
    QVERIFY(m_started.isEmpty());
}

QTEST_MAIN(tst_UpdateDownloader)
#include "tst_updatedownloader.moc"
