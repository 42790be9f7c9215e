#pragma once

#include "files/Uploader.h"
#include "model/file/UploadRequest.h"
#include "model/file/VideoFileInfo.h"
#include "model/message/MessageEnums.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The entry point for every file sent in a chat message: checks the file, decides its
// message file type, makes its thumbnail, queues the request and uploads the queue one
// job at a time through its Uploader, relaying progress and outcome by local file path.
// One process-wide instance, created on first use on the application's main thread and
// used there.
class UploadManager : public QObject
{
    Q_OBJECT

public:
    explicit UploadManager(QObject *parent = nullptr);

    static UploadManager *instance();
    static void deleteInstance();

    void setTiming(const UploadTiming &timing) { m_uploader.setTiming(timing); }

    // Every file counts as supported: no suffix is refused.
    static bool isSupportedFile(const QString &filePath);
    // The message file type by the file's MIME type (name and content); 5 (other) for a
    // type outside the table, 0 for an unsupported file.
    static MessageFileType::Type getMessageFileType(const QString &filePath);
    // Private to the user (0700), under the program's cache (the run's own home), never
    // followed through a link; thumbnails go there.
    static QString thumbnailFolder();

    // Size 0 as the file system reports it, which a missing file has too.
    bool isZeroSizedFile(const QString &filePath) const;
    // A JPEG of at most 256 pixels on its longer side under a name of its own in the
    // thumbnail folder; its path, or empty when the folder is not safe to use.
    QString createImageThumbnail(const QImage &image) const;
    // The picture as it is (a picture editor's thumbnail), a JPEG under a name of its own in
    // the thumbnail folder; its path, or empty, with no file left, when the folder is not
    // safe to use or the picture does not write. The caller removes the file when done.
    QString saveThumbnail(const QImage &image) const;
    // Where pasted pictures wait for their upload: private to the user (0700), under the
    // program's cache, never followed through a link.
    static QString pastedPictureFolder();
    // Writes a pasted picture as a JPEG under a new name created exclusively in that folder;
    // its path, or empty (no file left) when the folder is not safe to use or the picture
    // does not write. The file is this manager's: it goes when its upload ends, fails, is
    // cancelled or is refused, and is never recorded as a downloaded file.
    QString savePastedPicture(const QImage &image);
    // Jobs waiting, the running one not counted.
    int queuedCount() const { return m_queue.size(); }

signals:
    void uploadProgress(QString filePath, qlonglong uploaded, qlonglong total);
    void uploadDone(QString filePath, QString fileId, QString fileURL, QString thumbnailURL);
    void uploadFailed(QString filePath, int ErrorCode, QString errorMessage);
    void addUploadedFileToFileDB(QString fileUrl, QString filePath);
    void showToastMessage(QString msg);
    // Never emitted: a cancel is silent.
    void uploadCanceled(QString filePath);

public slots:
    // Each returns a copy of the request it queued, or an empty one (file type 0) when it
    // refused the file. thumbnailFilePath is not used: the manager makes its own.
    UploadRequest uploadFileMessage(const QString &filePath, UploadCategory::Type category,
                                    UploadSessionType::Type mode = UploadSessionType::Normal,
                                    const QString &thumbnailFilePath = QString(),
                                    MessageFileType::Type fileType = MessageFileType::None,
                                    int pttDuration = 0);
    UploadRequest uploadFile(const QString &filePath, UploadCategory::Type category,
                             UploadSessionType::Type mode = UploadSessionType::Static);
    QList<UploadRequest> uploadFileMessages(const QStringList &filePaths,
                                            UploadCategory::Type category,
                                            UploadSessionType::Type mode = UploadSessionType::Normal);
    UploadRequest uploadVideoMessage(const VideoFileInfo &videoInfo, UploadCategory::Type category,
                                     const QImage &thumbnail,
                                     UploadSessionType::Type mode = UploadSessionType::Normal);
    // The running job or the first queued one of that path; no signal follows.
    void cancelUpload(const QString &filePath);

    void uploadFinished(const QString &filePath, const QString &fileId, const QString &fileUrl,
                        const QString &thumbnailUrl);
    void uploadFailedSlot(const QString &filePath, int errorCode, const QString &errorMessage);
    void uploadHashingStarted();

private:
    // The toast key when the file cannot be sent at all; empty when it may be.
    QString refusal(const QString &filePath) const;
    QString createImageFileThumbnail(const QString &filePath) const;
    void queueUpload(const UploadRequest &request);
    void startNextUpload();
    static void cleanThumbnailFolder();
    // Removes the file when it is a pasted picture this manager saved; false otherwise.
    bool dropPastedPicture(const QString &filePath);

    Uploader m_uploader;
    QList<UploadRequest> m_queue;
    UploadRequest m_currentRequest;
    QSet<QString> m_pastedPictures;
};
