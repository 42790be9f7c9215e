#pragma once

#include "files/FileNamingPattern.h"
#include "model/file/FileCharacteristics.h"
#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"
#include "runtime/DataBase.h"

#include <QMutex>
#include <QObject>
#include <QString>

// The local file database: for every URL whose file was downloaded or uploaded, where the
// copy lies and its MD5 digest, under the URL's digest; a copy counts only while it is
// there, not empty and unchanged. One instance, on a thread of its own, created on first use and never deleted;
// clients reach it through queued signals and get broadcast answers carrying their URL.
// Every slot holds the store's lock, so the logout may call removeAllDbs from another thread.
// Its creation, at the start of the run, clears the temporary download folder of what no
// download under way owns.
class FileManager : public QObject
{
    Q_OBJECT

public:
    static FileManager *instance();

    // The MD5 of the whole file as 32 lower-case hex digits; false when it cannot be read.
    static bool fileHash(const QString &path, QString &out);

signals:
    void fileCheckingResult(QString url, bool shouldBeDownloaded, QString fileAddress);
    void fileMessageCheckingResult(QString url, FileMessage fMsg, bool shouldBeDownloaded,
                                   QString fileAddress);
    void fileOpeningResult(QString url, bool okForOpening, QString filePath);
    void fileIsDownloadedResult(QString url, bool isDownloaded, QString filePath);
    void fileMessageDownloadStatus(FileMessage fMsg, FileMessageDownloadStatus fmds);
    void fileAddedToDB(QString url, QString path);
    // The download of url could not be stored (no data file, its target taken or outside
    // the storage folders): nothing was recorded, and the objects waiting for it hear so.
    void fileNotAddedToDB(QString url);
    void loadingFinished();
    void knockFinished();

public slots:
    // A valid record is answered with its path; an invalid one is removed, and the URL is
    // answered as to be downloaded with the local name it is to get.
    void checkFile(QString url, FileNamingPattern::StoragePath storagePath);
    void checkFile(QString url, FileMessage fMsg, FileNamingPattern::StoragePath storagePath);
    void checkFileForOpening(QString url);
    void checkFileIsDownloaded(QString url);
    void checkFileMessageDownloadStatus(FileMessage fMsg);
    // Moves the downloaded data file to fileAddress (never over an existing file, never
    // outside the storage folders) and records it, unless the database could not be opened;
    // fileAddedToDB follows once it is in place, fileNotAddedToDB when it could not be put
    // there. Refused, silently, after the logout. Refused data in the temporary download
    // folder is removed; data elsewhere is left alone.
    void addFileToDB(QString url, QString fileAddress, QString dataFileName);
    // Records a file just uploaded where it lies; no answer.
    void addUploadedFileToFileDB(QString url, QString filePath);
    // The recorded copy of url turned out unusable (a picture that does not decode): its
    // record goes, and the copy too when it lies in the storage folders, so that the next
    // check has it downloaded again. No answer.
    void forgetFile(QString url);
    void startLoading();
    // The server-ordered reset: the database goes, then knockFinished.
    void knockStart();
    // The logout: closes and deletes the database; later checks find nothing and later
    // additions are refused.
    void removeAllDbs();

private:
    FileManager();

    bool loadRecord(const QString &url, FileCharacteristics &record) const;
    void addRecord(const QString &url, const QString &path, const QString &hash);
    void removeRecord(const QString &url);
    static bool isRecordValid(const FileCharacteristics &record);
    // The record of url when it is valid; an invalid one is removed when asked.
    bool validRecord(const QString &url, bool removeInvalid, FileCharacteristics &record);
    QString resolveToBeDownloadedFileName(const FileMessage &fMsg,
                                          FileNamingPattern::StoragePath storagePath) const;

    mutable QMutex m_mutex;
    DataBase m_database;
    // Set by the logout: downloads finishing later are no longer moved into place.
    bool m_removed = false;
};
