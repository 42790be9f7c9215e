#pragma once

#include "files/FileAnswerRouter.h"
#include "files/FileNamingPattern.h"
#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"

#include <QByteArray>
#include <QImage>
#include <QNetworkRequest>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

class DownloadManager;

// How a widget gets a file that lives on a file server: asks the file database for a valid
// local copy, has a missing one downloaded through the queue of its storage kind, recorded
// and moved into place, and delivers it as an image, as bytes, or as the news that it is
// ready at filePath(). A widget owns one per file it shows; lives on the GUI thread.
// Answers of the file database, the outcomes of its download queue and the reader's results
// reach it through FileAnswerRouter, only for the URL or path it waits for.
class StaticFile : public QObject
{
    Q_OBJECT
    friend class FileAnswerRouter;

public:
    // The texts of downloadError.
    static const QString kMissingCredentials;
    static const QString kEmptyDownload;
    static const QString kUnknownFileServer;
    static const QString kNotStored;
    static const QString kUndecodable;
    // Radius of the blur laid over a message thumbnail.
    static constexpr int kBlurRadius = 12;

    explicit StaticFile(QObject *parent = nullptr);
    ~StaticFile() override;

    // storageKind: a `FileNamingPattern::StoragePath`, others count as Others. An empty URL
    // does nothing.
    void requestFile(const QString &url, int requestKind, int storageKind, bool readAsImage);
    // The file or (storage kind MessageThumbnails) the thumbnail of a file message; a file
    // id without "." is fetched from the authenticated address.
    void requestFile(const FileMessage &fMsg, int requestKind, int storageKind, bool readAsImage);
    // Delivers a file already on disk; false when there is none.
    bool readLocalFile(const QString &path, bool readAsImage);
    void requestOpening(const FileMessage &fMsg);
    void requestIsDownloaded(const FileMessage &fMsg);
    void requestDownloadStatus(const FileMessage &fMsg);
    // Drops this file's download; the widget gets no signal for it.
    void cancelDownload();
    // Whether the downloads this object starts from now on were asked for by the user (a
    // click on the file): only those may come from a host that is not the service's own.
    void setAskedByUser(bool asked) { m_askedByUser = asked; }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);

    static bool isFileStored(const QString &url, const QString &fileId, int storageKind);
    static QImage blurredImage(const QImage &image, int radius = kBlurRadius);
    static QPixmap blurredPixmap(const QPixmap &pixmap);

signals:
    void downloadingProgress(qint64 downloaded, qint64 total);
    void downloadError(QString Error);
    void downloadCanceled();
    // The download was given up as stalled (its server brought too little for too long);
    // follows downloadCanceled, for the widgets that show it.
    void downloadStalled();
    // The download failed at the network layer; its queue tries it again later, and the
    // file may still come. For the widgets that offer a retry meanwhile.
    void downloadWaiting();
    // The bytes read, or an empty array when the file is ready at filePath().
    void fileContentReady(QByteArray array);
    void imageReady(QImage image);
    void openingResult(bool okForOpening, QString filePath);
    void isFileDownloadedResult(bool result);
    void downloadStatus(FileMessageDownloadStatus fmds);

    // Towards the file database.
    void checkFile(QString url, FileNamingPattern::StoragePath storagePath);
    void checkFile(QString url, FileMessage fMsg, FileNamingPattern::StoragePath storagePath);
    void addFileToDB(QString url, QString fileAddress, QString dataFileName);
    void forgetFile(QString url);
    void checkFileForOpening(QString url);
    void checkFileIsDownloaded(QString url);
    void checkFileMessageDownloadStatus(FileMessage fMsg);

private slots:
    void fileCheckingResult(QString url, bool shouldBeDownloaded, QString fileAddress);
    void fileMessageCheckingResult(QString url, FileMessage fMsg, bool shouldBeDownloaded,
                                   QString fileAddress);
    void fileAddedToDB(QString url, QString path);
    void fileNotAddedToDB(QString url);
    void fileOpeningResult(QString url, bool okForOpening, QString filePath);
    void fileIsDownloadedResult(QString url, bool isDownloaded, QString filePath);
    void fileMessageDownloadStatus(FileMessage fMsg, FileMessageDownloadStatus fmds);
    void downloadProgress(QString url, qint64 downloaded, qint64 total);
    void finished(QString url, QString contentDisposition, QString downloadFileName);
    void canceled(QString url);
    void stalled(QString url);
    void waiting(QString url);
    void fileReadResult(QString filePath, QByteArray array);

private:
    // The field takes url, and the file database's answers on topic for it reach this object.
    void awaitAnswer(FileAnswerRouter::Topic topic, QString &field, const QString &url);
    // The field is cleared, and answers on topic no longer reach this object.
    void dropAnswer(FileAnswerRouter::Topic topic, QString &field);
    void setStorageKind(int storageKind, bool readAsImage);
    FileNamingPattern::StoragePath storagePath() const;
    // Either check answer: deliver the copy, or download it (fMsg: for a file message).
    void takeCheckAnswer(const QString &url, const FileMessage *fMsg, bool shouldBeDownloaded,
                         const QString &fileAddress);
    // The request with the user's digest and a fresh request id in its path; false, after
    // downloadError, when the session has no credentials or the address is no file server's.
    bool authenticatedRequest(const QString &url, const QString &fileId,
                              QNetworkRequest &request);
    void startDownload(const QNetworkRequest &request);
    // The queue's outcomes for this object's URL reach it from now on, until disconnectManager.
    DownloadManager *connectManager();
    void disconnectManager();
    void deliverFile(const QString &path);
    void claimDownload(const QString &downloadFileName);
    void releaseClaim();

    int m_requestKind = 0;
    int m_storageKind = FileNamingPattern::Others;
    QString m_filePath;
    QString m_url;
    QString m_databaseUrl;
    // The file database's key of the copy being delivered; empty for a file read from a
    // path given. A picture that does not decode is dropped from the database by it.
    QString m_recordUrl;
    QPointer<DownloadManager> m_downloadManager;
    bool m_hearsDownloads = false;
    // What the reader's result for filePath() becomes, while one is awaited.
    enum class Reading { None, Image, Bytes };
    Reading m_reading = Reading::None;
    bool m_readAsImage = false;
    QString m_openingUrl;
    QString m_isDownloadedUrl;
    FileMessage m_statusMessage;
    bool m_readAsBytes = false;
    // The downloaded file this object hands to the file database, while it does.
    QString m_claimedDownload;
    bool m_askedByUser = false;
};
