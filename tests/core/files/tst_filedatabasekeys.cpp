#include "FileStoreCalls.h"
#include "files/FileManager.h"
#include "model/file/FileCharacteristics.h"
#include "runtime/DataBase.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

namespace {

using FileStoreCalls::writeFile;

const QString kDatabaseName = QStringLiteral("fileManagerDataBase");
const QString kKeptUrl = QStringLiteral("https://files.example/kept/holiday.jpg");
const QString kGoneUrl = QStringLiteral("https://files.example/gone/notes.pdf");
const QString kNewUrl = QStringLiteral("https://files.example/new/upload.bin");

QString cachePath(const QString &name)
{
    return DataBase::dataFolder() + QStringLiteral("/Downloads/Others/") + name;
}

QString md5(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Whether any file of the store's folder holds the text, as its keys would show it.
bool storeFilesHold(const QString &text)
{
    QDirIterator it(DataBase::databasePath(kDatabaseName, true), QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

} // namespace

// The file database keeps its records under the digests of their URLs, not the URLs: its
// values are encrypted, and plain keys listed every address the user downloaded or
// uploaded. A data folder of an older version, whose records are keyed by the URLs, keeps
// working: its records are moved over at the first start, and the URLs are gone from the
// store's files.
class tst_FileDatabaseKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oldRecordsAreFoundUnderTheirUrls();
    void noStoreFileListsAUrl();

private:
    // The answer of checkFileForOpening: (ok, path).
    QPair<bool, QString> opening(const QString &url);

    FileManager *store = nullptr;
};

void tst_FileDatabaseKeys::initTestCase()
{
    // The folder as an older version left it: the records keyed by their URLs.
    QVERIFY(writeFile(cachePath(QStringLiteral("kept.jpg")), "kept picture"));
    {
        DataBase old;
        old.setDBName(kDatabaseName, true);
        QVERIFY(old.isOpened());
        old.setKeyMode(DataBase::PlainKeys);
        QVERIFY(old.putJsonObject(kKeptUrl, FileCharacteristics(kKeptUrl, cachePath(QStringLiteral("kept.jpg")),
                                                                md5("kept picture")).toDBJson()));
        QVERIFY(old.putJsonObject(kGoneUrl, FileCharacteristics(kGoneUrl, cachePath(QStringLiteral("gone.pdf")),
                                                                md5("gone")).toDBJson()));
        old.close();
    }
    QVERIFY(storeFilesHold(kKeptUrl));
    store = FileManager::instance();
}

QPair<bool, QString> tst_FileDatabaseKeys::opening(const QString &url)
{
    QSignalSpy spy(store, &FileManager::fileOpeningResult);
    FileStoreCalls::onStore(store, [this, url] { store->checkFileForOpening(url); });
    if (spy.size() != 1 || spy.at(0).at(0).toString() != url)
        return {false, QStringLiteral("no answer")};
    return {spy.at(0).at(1).toBool(), spy.at(0).at(2).toString()};
}

// An old record still answers for its URL, with its copy's path; one whose copy is gone
// still counts as not there.
void tst_FileDatabaseKeys::oldRecordsAreFoundUnderTheirUrls()
{
    QCOMPARE(opening(kKeptUrl), qMakePair(true, cachePath(QStringLiteral("kept.jpg"))));
    QCOMPARE(opening(kGoneUrl), qMakePair(false, QString()));
    QCOMPARE(opening(QStringLiteral("https://files.example/never")), qMakePair(false, QString()));
}

// Neither the moved records' URLs nor a new record's appear in the store's files.
void tst_FileDatabaseKeys::noStoreFileListsAUrl()
{
    QVERIFY(writeFile(cachePath(QStringLiteral("upload.bin")), "uploaded"));
    FileStoreCalls::onStore(store, [this] { store->addUploadedFileToFileDB(kNewUrl, cachePath(QStringLiteral("upload.bin"))); });
    QCOMPARE(opening(kNewUrl), qMakePair(true, cachePath(QStringLiteral("upload.bin"))));
    for (const QString &url : {kKeptUrl, kGoneUrl, kNewUrl})
        QVERIFY2(!storeFilesHold(url), qPrintable(url));
}

QTEST_GUILESS_MAIN(tst_FileDatabaseKeys)
#include "tst_filedatabasekeys.moc"
