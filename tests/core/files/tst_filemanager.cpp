#include "FileStoreCalls.h"
#include "files/Downloader.h"
#include "files/FileManager.h"
#include "files/FileNamingPattern.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {

using FileStoreCalls::writeFile;

QString userOthers()
{
    return QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).first()
            + "/Kelvani+ Downloads/Others";
}

QString cacheOthers()
{
    return DataBase::dataFolder() + "/Downloads/Others";
}

FileMessage otherFile(const QString &name, const QString &url)
{
    FileMessage message;
    message.setFileType(MessageFileType::Other);
    message.setFileName(name);
    message.setFileId(QStringLiteral("id.bin"));
    message.setFileUrl(url);
    return message;
}

} // namespace

class tst_FileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startClearsTheTemporaryDownloadFolder();
    void digestIsLowerCaseMd5();
    void recordValidity_data();
    void recordValidity();
    void onlyTheChecksRemoveAChangedRecord();
    void downloadedFileIsMovedAndRecorded();
    void movedDownloadTakesItsFoldersMode_data();
    void movedDownloadTakesItsFoldersMode();
    void additionsThatRecordNothing_data();
    void additionsThatRecordNothing();
    void receivedFileGetsTheFirstFreeNumber();
    void downloadStatusOfBothHalves();
    void urlsDifferingInCaseAreTwoRecords();
    void resetRemovesEveryRecord();

private:
    template <typename Call>
    void onStore(Call call) { FileStoreCalls::onStore(store, call); }
    // The answer of checkFileForOpening: (ok, path).
    QPair<bool, QString> opening(const QString &url);
    QString record(const QString &url, const QString &path, const QByteArray &content);

    FileManager *store = nullptr;
    int counter = 0;
};

void tst_FileManager::initTestCase()
{
    // What a killed earlier run left in the temporary download folder.
    QVERIFY(writeFile(Downloader::tempFolder() + "/a1b2c3d4e5f6_movie.mp4", "half a download"));
    QVERIFY(writeFile(Downloader::tempFolder() + "/f6e5d4c3b2a1_never-moved.png", "a whole one"));
    store = FileManager::instance();
    QVERIFY(store->thread() != thread());
    QCOMPARE(FileManager::instance(), store);
}

QPair<bool, QString> tst_FileManager::opening(const QString &url)
{
    QSignalSpy spy(store, &FileManager::fileOpeningResult);
    onStore([this, url] { store->checkFileForOpening(url); });
    if (spy.size() != 1 || spy.at(0).at(0).toString() != url)
        return {false, "no answer"};
    return {spy.at(0).at(1).toBool(), spy.at(0).at(2).toString()};
}

// An uploaded-file record of content at path, under a fresh URL.
QString tst_FileManager::record(const QString &url, const QString &path, const QByteArray &content)
{
    const QString unique = url + QString::number(++counter);
    if (!writeFile(path, content))
        return QString();
    onStore([this, unique, path] { store->addUploadedFileToFileDB(unique, path); });
    return unique;
}

// Pins that the store, made at the start of the run, clears the temporary download folder
// of what an earlier run left there: files nothing will ever move or remove.
void tst_FileManager::startClearsTheTemporaryDownloadFolder()
{
    QCOMPARE(QDir(Downloader::tempFolder()).entryList(QDir::Files), QStringList());
}

// Pins the digest stored with a record: MD5 of the whole content as 32 lower-case hex digits.
void tst_FileManager::digestIsLowerCaseMd5()
{
    const QString path = cacheOthers() + "/digest.bin";
    QVERIFY(writeFile(path, "Kelvani"));
    QString hash;
    QVERIFY(FileManager::fileHash(path, hash));
    QCOMPARE(hash, QString::fromLatin1(QCryptographicHash::hash("Kelvani", QCryptographicHash::Md5).toHex()));
    QVERIFY(!FileManager::fileHash(path + ".missing", hash));
}

// Pins when a local copy counts: present, not empty and unchanged since it was recorded.
void tst_FileManager::recordValidity_data()
{
    QTest::addColumn<QByteArray>("recorded");
    QTest::addColumn<QByteArray>("onDisk");     // "-" removes the file
    QTest::addColumn<bool>("valid");

    QTest::newRow("intact") << QByteArray("picture") << QByteArray("picture") << true;
    QTest::newRow("edited") << QByteArray("picture") << QByteArray("pictures") << false;
    QTest::newRow("same size, other bytes") << QByteArray("picture") << QByteArray("PICTURE") << false;
    QTest::newRow("deleted") << QByteArray("picture") << QByteArray("-") << false;
    QTest::newRow("empty, digest of nothing") << QByteArray() << QByteArray() << false;
}

void tst_FileManager::recordValidity()
{
    QFETCH(QByteArray, recorded);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, valid);
    const QString path = cacheOthers() + "/valid" + QString::number(counter) + ".bin";
    const QString url = record("https://files.example/v", path, recorded);
    QVERIFY(!url.isEmpty());
    if (onDisk == "-")
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(writeFile(path, onDisk));

    QCOMPARE(opening(url), qMakePair(valid, valid ? path : QString()));
    QSignalSpy checked(store, &FileManager::fileCheckingResult);
    onStore([this, url] { store->checkFile(url, FileNamingPattern::Others); });
    QCOMPARE(checked.size(), 1);
    QCOMPARE(checked.at(0).at(1).toBool(), !valid);
    if (valid)
        QCOMPARE(checked.at(0).at(2).toString(), path);
    else
        QCOMPARE(QFileInfo(checked.at(0).at(2).toString()).absolutePath(), cacheOthers());
}

// Pins that a changed copy's record survives the opening and downloaded questions but not
// the check before a download: restoring the content revives it only in the first case.
void tst_FileManager::onlyTheChecksRemoveAChangedRecord()
{
    const QString path = cacheOthers() + "/changed.bin";
    const QString url = record("https://files.example/c", path, "original");
    QVERIFY(writeFile(path, "changed"));
    QCOMPARE(opening(url).first, false);
    QSignalSpy downloaded(store, &FileManager::fileIsDownloadedResult);
    onStore([this, url] { store->checkFileIsDownloaded(url); });
    QCOMPARE(downloaded.at(0).at(1).toBool(), false);
    QVERIFY(writeFile(path, "original"));
    QCOMPARE(opening(url), qMakePair(true, path));

    QVERIFY(writeFile(path, "changed"));
    onStore([this, url] { store->checkFile(url, FileNamingPattern::Others); });
    QVERIFY(writeFile(path, "original"));
    QCOMPARE(opening(url).first, false);
}

// Pins the road of a finished download: the data file is moved to the answered name,
// recorded with its digest, announced once, and then answered as present.
void tst_FileManager::downloadedFileIsMovedAndRecorded()
{
    const QString url = QStringLiteral("https://files.example/d/photo.png");
    QSignalSpy checked(store, &FileManager::fileCheckingResult);
    onStore([this, url] { store->checkFile(url, FileNamingPattern::AvatarThumbnails); });
    QCOMPARE(checked.at(0).at(1).toBool(), true);
    const QString address = checked.at(0).at(2).toString();
    QVERIFY(address.endsWith(".png"));
    QVERIFY(!QFileInfo::exists(address));

    const QString data = QDir::tempPath() + "/download.part";
    QVERIFY(writeFile(data, "png bytes"));
    QSignalSpy added(store, &FileManager::fileAddedToDB);
    onStore([=] { store->addFileToDB(url, address, data); });
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0), (QList<QVariant>{url, address}));
    QVERIFY(!QFileInfo::exists(data));
    QCOMPARE(opening(url), qMakePair(true, address));

    checked.clear();
    onStore([this, url] { store->checkFile(url, FileNamingPattern::AvatarThumbnails); });
    QCOMPARE(checked.at(0), (QList<QVariant>{url, false, address}));
}

// A download, the owner's only while it waits in the data folder, stays so in the cache and
// becomes a file like the user's others (the umask's mode) in the user's downloads.
void tst_FileManager::movedDownloadTakesItsFoldersMode_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("mode");
    QTest::newRow("cache") << cacheOthers() + "/moved-private.bin" << 0600;
    QTest::newRow("user downloads") << userOthers() + "/moved-shared.bin" << 0644;
}

void tst_FileManager::movedDownloadTakesItsFoldersMode()
{
    QFETCH(QString, address);
    QFETCH(int, mode);
    TestSupport::useUsualUmask();
    QVERIFY(QDir().mkpath(QFileInfo(address).path()));
    const QString data = QDir::tempPath() + "/moved.part";
    QVERIFY(writeFile(data, "bytes"));
    QVERIFY(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner));
    QSignalSpy added(store, &FileManager::fileAddedToDB);
    onStore([=] { store->addFileToDB(QStringLiteral("https://files.example/moved") + address, address, data); });
    QCOMPARE(added.size(), 1);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(address).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), mode);
}

// Pins the additions that must record nothing and say that they failed: no data file, a
// target that exists already, a target outside the storage folders. A download's data in
// the temporary folder goes, or it would stay there for ever; data from elsewhere is left
// alone.
void tst_FileManager::additionsThatRecordNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("data");

    const QString elsewhere = QDir::tempPath() + "/refused.part";
    const QString download = Downloader::tempFolder() + "/0123456789ab_refused.part";
    QTest::newRow("no data file") << cacheOthers() + "/nodata.bin" << QString();
    QTest::newRow("target exists") << cacheOthers() + "/taken.bin" << elsewhere;
    QTest::newRow("target outside the folders") << QDir::tempPath() + "/outside.bin" << elsewhere;
    QTest::newRow("target climbs out") << cacheOthers() + "/../../../escaped.bin" << elsewhere;
    QTest::newRow("target exists, a download's data") << cacheOthers() + "/taken.bin" << download;
    QTest::newRow("target outside the folders, a download's data") << QDir::tempPath() + "/outside.bin" << download;
}

void tst_FileManager::additionsThatRecordNothing()
{
    QFETCH(QString, address);
    QFETCH(QString, data);
    const bool withData = !data.isEmpty();
    QVERIFY(writeFile(cacheOthers() + "/taken.bin", "earlier"));
    if (withData)
        QVERIFY(writeFile(data, "new bytes"));
    const QString url = "https://files.example/n/" + QString::number(++counter);

    QSignalSpy added(store, &FileManager::fileAddedToDB);
    QSignalSpy refused(store, &FileManager::fileNotAddedToDB);
    onStore([=] { store->addFileToDB(url, address, data); });
    QCOMPARE(added.size(), 0);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), url);
    QCOMPARE(opening(url).first, false);
    if (withData)
        QCOMPARE(QFileInfo::exists(data), !data.startsWith(Downloader::tempFolder()));
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/outside.bin"));
    QVERIFY(!QFileInfo::exists(DataBase::dataFolder() + "/../escaped.bin"));
    QFile taken(cacheOthers() + "/taken.bin");
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("earlier"));
}

// Pins the name of a received other file whose name is taken: the first free number,
// and the 99th when all hundred are taken.
void tst_FileManager::receivedFileGetsTheFirstFreeNumber()
{
    const QString folder = userOthers();
    QVERIFY(writeFile(folder + "/doc.txt", "0"));
    QVERIFY(writeFile(folder + "/doc (1).txt", "1"));
    QSignalSpy checked(store, &FileManager::fileMessageCheckingResult);
    const FileMessage doc = otherFile("doc.txt", "https://files.example/m/doc");
    onStore([=] { store->checkFile(doc.getFileUrl(), doc, FileNamingPattern::UserDownloads); });
    QCOMPARE(checked.at(0).at(3).toString(), folder + "/doc (2).txt");

    QVERIFY(writeFile(folder + "/full.txt", "0"));
    for (int n = 1; n < 100; ++n)
        QVERIFY(writeFile(folder + QStringLiteral("/full (%1).txt").arg(n), "n"));
    const FileMessage full = otherFile("full.txt", "https://files.example/m/full");
    onStore([=] { store->checkFile(full.getFileUrl(), full, FileNamingPattern::UserDownloads); });
    QCOMPARE(checked.at(1).at(3).toString(), folder + "/full (99).txt");
    QCOMPARE(checked.at(1).at(2).toBool(), true);
}

// Pins the download state of a file message: each half from its own URL, an absent URL
// giving state 0 and no path, and a changed copy's record removed.
void tst_FileManager::downloadStatusOfBothHalves()
{
    const QString thumbnailPath = cacheOthers() + "/status-thumb.jpg";
    const QString thumbnailUrl = record("https://files.example/t", thumbnailPath, "thumb");
    const QString filePath = cacheOthers() + "/status-file.bin";
    const QString fileUrl = record("https://files.example/f", filePath, "file");

    FileMessage message = otherFile("status.bin", fileUrl);
    message.setThumbnailUrl(thumbnailUrl);
    QSignalSpy status(store, &FileManager::fileMessageDownloadStatus);
    onStore([=] { store->checkFileMessageDownloadStatus(message); });
    auto answer = status.at(0).at(1).value<FileMessageDownloadStatus>();
    QCOMPARE(answer.thumbnailStatus(), 1);
    QCOMPARE(answer.thumbnailPath(), thumbnailPath);
    QVERIFY(answer.isFileDownloaded());
    QCOMPARE(answer.filePath(), filePath);

    QVERIFY(writeFile(filePath, "changed"));
    FileMessage withoutThumbnail = message;
    withoutThumbnail.setThumbnailUrl(QString());
    onStore([=] { store->checkFileMessageDownloadStatus(withoutThumbnail); });
    answer = status.at(1).at(1).value<FileMessageDownloadStatus>();
    QCOMPARE(answer.thumbnailStatus(), 0);
    QVERIFY(answer.thumbnailPath().isEmpty());
    QCOMPARE(answer.fileStatus(), 0);
    QVERIFY(answer.isEmpty());
    QVERIFY(writeFile(filePath, "file"));
    QCOMPARE(opening(fileUrl).first, false);
}

// Pins that record keys are the URLs exactly as given: letter case makes another record.
void tst_FileManager::urlsDifferingInCaseAreTwoRecords()
{
    const QString path = cacheOthers() + "/case.bin";
    const QString url = record("https://files.example/Case", path, "case");
    QCOMPARE(opening(url).first, true);
    QCOMPARE(opening(url.toLower()).first, false);
    QCOMPARE(opening(url.toUpper()).first, false);
}

// Pins the server-ordered reset as the last link of the chain: the database goes, the
// files stay, and knockFinished follows; later additions are refused.
void tst_FileManager::resetRemovesEveryRecord()
{
    const QString path = cacheOthers() + "/reset.bin";
    const QString url = record("https://files.example/r", path, "reset");
    QCOMPARE(opening(url).first, true);
    QSignalSpy finished(store, &FileManager::knockFinished);
    onStore([this] { store->knockStart(); });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(opening(url).first, false);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(DataBase::databasePath("fileManagerDataBase", true)));

    const QString data = QDir::tempPath() + "/late.part";
    QVERIFY(writeFile(data, "late"));
    QSignalSpy added(store, &FileManager::fileAddedToDB);
    onStore([=] { store->addFileToDB("https://files.example/late", cacheOthers() + "/late.bin", data); });
    QCOMPARE(added.size(), 0);
    QVERIFY(QFileInfo::exists(data));
}

QTEST_GUILESS_MAIN(tst_FileManager)
#include "tst_filemanager.moc"
