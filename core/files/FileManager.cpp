#include "files/FileManager.h"

#include "files/Downloader.h"
#include "model/message/MessageEnums.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

namespace {

const QString kDatabaseName = QStringLiteral("fileManagerDataBase");
const char kThreadName[] = "FileManager";
// How many numbered names a received file may try before the last one is taken anyway.
constexpr int kIndexedNameTries = 100;

// A download's data that is not put in place is of no use to anyone; left in the
// temporary folder it would stay there for ever. Data from anywhere else is not ours.
void dropDownloadData(const QString &dataFileName)
{
    if (Downloader::isTempFile(dataFileName) && !QFile::remove(dataFileName))
        KLOG(Logger::Warning, QStringLiteral("refused download data could not be removed: ") + dataFileName);
}

} // namespace

FileManager *FileManager::instance()
{
    // Thread-safe first use: the GUI thread (a StaticFile) and the core thread (the central
    // manager) may both be first.
    static FileManager *const manager = [] {
        auto *created = new FileManager;
        auto *thread = new QThread;
        thread->setObjectName(QString::fromLatin1(kThreadName));
        created->moveToThread(thread);
        thread->start();
        return created;
    }();
    return manager;
}

FileManager::FileManager()
{
    qRegisterMetaType<FileNamingPattern::StoragePath>("FileNamingPattern::StoragePath");
    qRegisterMetaType<FileMessage>("FileMessage");
    qRegisterMetaType<FileMessageDownloadStatus>("FileMessageDownloadStatus");
    m_database.setDBName(kDatabaseName, true);
    // Records are keyed by the digest of the URL exactly as the client gave it, so that the
    // store's files do not list every address the user downloaded or uploaded. Data folders
    // of older versions hold the URLs as keys: they are moved over at the first start.
    m_database.hashPlainKeys();
    // Made at the start of the run: what an earlier run left half-written or never put in
    // place would otherwise fill the temporary folder for good.
    Downloader::clearStrayTempFiles();
}

bool FileManager::fileHash(const QString &path, QString &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash digest(QCryptographicHash::Md5);
    if (!digest.addData(&file))
        return false;
    out = QString::fromLatin1(digest.result().toHex());
    return true;
}

bool FileManager::loadRecord(const QString &url, FileCharacteristics &record) const
{
    QJsonObject json;
    return m_database.getJsonObject(url, json) && record.fromDBJson(json);
}

void FileManager::addRecord(const QString &url, const QString &path, const QString &hash)
{
    if (!m_database.putJsonObject(url, FileCharacteristics(url, path, hash).toDBJson()))
        KLOG(Logger::Warning, QStringLiteral("file database did not store the record of %1").arg(url));
}

void FileManager::removeRecord(const QString &url)
{
    m_database.removeKey(url);
}

bool FileManager::isRecordValid(const FileCharacteristics &record)
{
    const QFileInfo info(record.path());
    if (!info.exists() || info.size() <= 0)
        return false;
    QString hash;
    return fileHash(record.path(), hash) && hash == record.hash();
}

bool FileManager::validRecord(const QString &url, bool removeInvalid, FileCharacteristics &record)
{
    if (!loadRecord(url, record))
        return false;
    if (isRecordValid(record))
        return true;
    if (removeInvalid)
        removeRecord(url);
    return false;
}

QString FileManager::resolveToBeDownloadedFileName(const FileMessage &fMsg,
                                                   FileNamingPattern::StoragePath storagePath) const
{
    if (storagePath != FileNamingPattern::UserDownloads
        || fMsg.getFileType() != MessageFileType::Other)
        return FileNamingPattern::generateFileMessageFileName(fMsg, storagePath, 0);
    // A received file keeps its sender's name, numbered when the name is taken.
    QString name;
    for (int n = 0; n < kIndexedNameTries; ++n) {
        name = FileNamingPattern::generateFileMessageFileName(fMsg, storagePath, n);
        if (!QFileInfo::exists(name))
            break;
    }
    return name;
}

void FileManager::checkFile(QString url, FileNamingPattern::StoragePath storagePath)
{
    QMutexLocker locker(&m_mutex);
    FileCharacteristics record;
    if (validRecord(url, true, record))
        emit fileCheckingResult(url, false, record.path());
    else
        emit fileCheckingResult(url, true, FileNamingPattern::generateNewFileName(url, storagePath));
}

void FileManager::checkFile(QString url, FileMessage fMsg, FileNamingPattern::StoragePath storagePath)
{
    QMutexLocker locker(&m_mutex);
    FileCharacteristics record;
    if (validRecord(url, true, record))
        emit fileMessageCheckingResult(url, fMsg, false, record.path());
    else
        emit fileMessageCheckingResult(url, fMsg, true,
                                       resolveToBeDownloadedFileName(fMsg, storagePath));
}

void FileManager::checkFileForOpening(QString url)
{
    QMutexLocker locker(&m_mutex);
    FileCharacteristics record;
    const bool valid = validRecord(url, false, record);
    emit fileOpeningResult(url, valid, valid ? record.path() : QString());
}

void FileManager::checkFileIsDownloaded(QString url)
{
    QMutexLocker locker(&m_mutex);
    FileCharacteristics record;
    const bool valid = validRecord(url, false, record);
    emit fileIsDownloadedResult(url, valid, valid ? record.path() : QString());
}

void FileManager::checkFileMessageDownloadStatus(FileMessage fMsg)
{
    QMutexLocker locker(&m_mutex);
    FileMessageDownloadStatus status;
    FileCharacteristics record;
    const QString thumbnailUrl = fMsg.getThumbnailUrl();
    if (!thumbnailUrl.isEmpty() && validRecord(thumbnailUrl, true, record)) {
        status.setThumbnailStatus(1);
        status.setThumbnailPath(record.path());
    }
    const QString fileUrl = fMsg.getFileUrl();
    if (!fileUrl.isEmpty() && validRecord(fileUrl, true, record)) {
        status.setFileStatus(1);
        status.setFilePath(record.path());
    }
    emit fileMessageDownloadStatus(fMsg, status);
}

void FileManager::forgetFile(QString url)
{
    QMutexLocker locker(&m_mutex);
    FileCharacteristics record;
    if (!loadRecord(url, record))
        return;
    removeRecord(url);
    if (FileNamingPattern::isInStorageFolders(record.path()) && QFileInfo::exists(record.path())
        && !QFile::remove(record.path()))
        KLOG(Logger::Warning, QStringLiteral("an unusable copy could not be removed: ") + record.path());
}

void FileManager::addFileToDB(QString url, QString fileAddress, QString dataFileName)
{
    QMutexLocker locker(&m_mutex);
    if (m_removed) {
        dropDownloadData(dataFileName);
        return;
    }
    if (dataFileName.isEmpty()) {
        emit fileNotAddedToDB(url);
        return;
    }
    if (!FileNamingPattern::isInStorageFolders(fileAddress)) {
        KLOG(Logger::Warning, QStringLiteral("refused to move a download of %1 outside the storage folders").arg(url));
        dropDownloadData(dataFileName);
        emit fileNotAddedToDB(url);
        return;
    }
    // Without an answer the objects waiting for the file would wait for ever.
    QString hash;
    if (!fileHash(dataFileName, hash)) {
        KLOG(Logger::Warning, QStringLiteral("downloaded data of %1 could not be read").arg(url));
        dropDownloadData(dataFileName);
        emit fileNotAddedToDB(url);
        return;
    }
    // Never over an existing file; across file systems rename copies and removes.
    if (!QFile::rename(dataFileName, fileAddress)) {
        KLOG(Logger::Warning, QStringLiteral("downloaded data of %1 could not be put in place").arg(url));
        dropDownloadData(dataFileName);
        emit fileNotAddedToDB(url);
        return;
    }
    // A download is private to the user while it lies in the data folder; in the user's
    // downloads it is a file like the user's others.
    if (FileNamingPattern::isInUserDownloads(fileAddress))
        QFile::setPermissions(fileAddress, PrivatePaths::usualFilePermissions());
    // A database that could not be opened (damaged and left closed, or held by another
    // process) only forgets the copy: the widgets waiting for the file still get it, and the
    // next run downloads it again.
    if (m_database.isOpened())
        addRecord(url, fileAddress, hash);
    else
        KLOG(Logger::Warning, QStringLiteral("file database closed: %1 kept without a record").arg(url));
    emit fileAddedToDB(url, fileAddress);
}

void FileManager::addUploadedFileToFileDB(QString url, QString filePath)
{
    QMutexLocker locker(&m_mutex);
    QString hash;
    if (!m_database.isOpened() || !fileHash(filePath, hash))
        return;
    addRecord(url, filePath, hash);
}

void FileManager::startLoading()
{
    emit loadingFinished();
}

void FileManager::knockStart()
{
    removeAllDbs();
    emit knockFinished();
}

void FileManager::removeAllDbs()
{
    QMutexLocker locker(&m_mutex);
    m_removed = true;
    m_database.remove();
}
