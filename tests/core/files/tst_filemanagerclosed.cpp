#include "FileStoreCalls.h"
#include "files/FileManager.h"
#include "files/FileNamingPattern.h"
#include "runtime/DataBase.h"
#include "runtime/LevelDbStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kDatabaseName = QStringLiteral("fileManagerDataBase");

using FileStoreCalls::onStore;
using FileStoreCalls::writeFile;

} // namespace

// The file database that cannot be opened, here because another holder keeps its lock (a
// second process on the same data folder; a damaged one is left closed the same way):
// finished downloads still reach the widgets waiting for them, only unremembered.
class tst_FileManagerClosed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadIsDeliveredWithoutARecord();
    void logoutStillRefusesLateDownloads();

private:
    // The address the store answers for url, and whether it asks for a download.
    QPair<bool, QString> check(const QString &url);

    LevelDbStore holder;
    FileManager *store = nullptr;
};

void tst_FileManagerClosed::initTestCase()
{
    holder.setFilePath(DataBase::databasePath(kDatabaseName, true));
    QVERIFY(holder.open());
    store = FileManager::instance();
}

QPair<bool, QString> tst_FileManagerClosed::check(const QString &url)
{
    QSignalSpy checked(store, &FileManager::fileCheckingResult);
    onStore(store, [this, url] { store->checkFile(url, FileNamingPattern::AvatarThumbnails); });
    if (checked.size() != 1)
        return {false, QStringLiteral("no answer")};
    return {checked.at(0).at(1).toBool(), checked.at(0).at(2).toString()};
}

void tst_FileManagerClosed::downloadIsDeliveredWithoutARecord()
{
    const QString url = QStringLiteral("https://files.example/d/closed.png");
    const auto [shouldDownload, address] = check(url);
    QVERIFY(shouldDownload);
    const QString data = QDir::tempPath() + QStringLiteral("/closed.part");
    QVERIFY(writeFile(data, "png bytes"));

    QSignalSpy added(store, &FileManager::fileAddedToDB);
    onStore(store, [=] { store->addFileToDB(url, address, data); });
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0), (QList<QVariant>{url, address}));
    QVERIFY(!QFileInfo::exists(data));
    QVERIFY(QFileInfo::exists(address));
    // Nothing was recorded: the next request downloads it again.
    QCOMPARE(check(url).first, true);
}

void tst_FileManagerClosed::logoutStillRefusesLateDownloads()
{
    onStore(store, [this] { store->knockStart(); });
    const QString url = QStringLiteral("https://files.example/d/late.png");
    const QString address = check(url).second;
    const QString data = QDir::tempPath() + QStringLiteral("/late.part");
    QVERIFY(writeFile(data, "late"));
    QSignalSpy added(store, &FileManager::fileAddedToDB);
    onStore(store, [=] { store->addFileToDB(url, address, data); });
    QCOMPARE(added.size(), 0);
    QVERIFY(QFileInfo::exists(data));
    QVERIFY(!QFileInfo::exists(address));
}

QTEST_GUILESS_MAIN(tst_FileManagerClosed)
#include "tst_filemanagerclosed.moc"
