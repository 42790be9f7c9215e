#pragma once

#include "bubbles/ProgressCircle.h"
#include "bubbles/UploaderWidget.h"
#include "files/StaticFile.h"
#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageStickerInfo.h"
#include "model/sticker/StickerUrl.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>

class GifPlayer;
class QLabel;
class QMovie;
class QVBoxLayout;
class TransparentFrame;

// The body of a message that shows a picture, a video or a GIF: the server's thumbnail, then
// the file itself once it is on disk, with a transfer circle over its centre and a tag with
// the size, the duration or the progress. It fetches its file through its own StaticFile,
// follows this device's upload of it through UploadManager, and opens a downloaded file: a
// picture in the viewer, a video in the player, anything else on the desktop. Owned by its
// bubble; GUI thread.
class Thumbnail : public UploaderWidget
{
    Q_OBJECT

public:
    enum BodyKind { AvatarBody = 0, StickerBody = 2, FileBody = 3 };

    // uploadMode 1: the bubble shows a file this device is sending, whose request is kept.
    Thumbnail(QWidget *parent, int uploadMode, const UploadRequest &request);
    ~Thumbnail() override;

    void setFileMessage(const FileMessage &message);
    // A sticker of a message: from its installed package, or downloaded by its best URL.
    void setStickerMessage(const MessageStickerInfo &message);
    // An avatar for the full-screen viewer: the small picture, then the full one, each
    // announced through `resized`.
    void setAvatarUrls(const QString &thumbnailUrl, const QString &imageUrl);
    void setOwnMessage(bool mine);
    bool ownMessage() const { return m_ownMessage; }
    void setSelected(bool on);
    // The auto-download check the chat view repeats when the download settings change.
    void startDownloadIfAllowed();
    bool isFileDownloaded() const { return m_downloadStatus.isFileDownloaded(); }
    QString filePath() const { return m_downloadStatus.filePath(); }
    FileMessage getFileMessage() const { return m_fileMessage; }

    // Target size of the picture in device pixels.
    QSize displaySize() const { return m_displaySize; }
    ProgressCircle *progressCircle() const { return m_progressCircle; }
    TransparentFrame *infoTag() const { return m_infoTag; }
    QLabel *imageLabel() const { return m_imageLabel; }
    // A sticker whose picture could not be had: a click asks for it again.
    bool offersStickerRetry() const { return m_stickerFailed; }
    // Whether the shown picture is the file itself, so that a click opens it.
    bool isFileReady() const { return m_fileReady; }
    // A downloaded video without sound plays in place, silently, while its bubble is seen.
    bool isVideoGif() const { return m_isVideoGif; }
    GifPlayer *gifPlayer() const { return m_gifPlayer; }
    // How long a paused silent video keeps its decoder open.
    void setGifStopInterval(int ms) { m_gifStopTimer.setInterval(ms); }
    // The monotonic milliseconds a pause is measured with: a video paused for longer than
    // kGifStopMs starts again from its beginning, even when the stop timer has not run yet.
    void setGifClock(std::function<qint64()> clock) { m_gifClock = std::move(clock); }

    static constexpr int kGifStopMs = 2000;

signals:
    void stickerClicked(QString packageId);
    void clicked();
    void showOnViewer(QString filepath);
    void resized(QImage image);
    void getMessageDetails();
    void showImage(QString filePath);
    void setFilePath(FileMessage message);
    void videoGifFile();

public slots:
    void fileMessageDownloadStatus(const FileMessageDownloadStatus &fdms);
    void downloadFinishedThumbnail(const QImage &image);
    void downloadFinishedFile(const QByteArray &fileContent);
    void downloadProgress(qlonglong downloaded, qlonglong total);
    void downloadCanceled();
    // Idle again, the tag saying the download stalled until the next try.
    void downloadStalled();
    // A click on the circle: a file body downloads, a failed sticker asks for its picture again.
    void progressCircleStartDownload();
    void progressCircleCancelDownload();
    void progressCircleOpen();
    void openingResult(bool okForOpening, const QString &path);
    void isFileDownloadedResult(bool isDownloaded);
    void setDownloadStatus(qlonglong downloaded, qlonglong total);
    void updatePcColor();
    void loadingAndScalingFinished();
    void profileThumbnailImageReady(const QImage &image);
    void profileImageReady(const QImage &image);
    void profileDownloadProgress(qlonglong downloaded, qlonglong total);
    void stickerUrlReady(const StickerUrl &stickerUrl);
    // False when the local file does not exist.
    bool stickerLocalUrlReady(const QString &localUrl);
    void stickerDownloadReady(const QImage &image);
    // The sticker's picture could not be had; its addresses are asked for again once, then
    // the body offers a retry.
    void stickerDownloadFailed();
    // The picture's download failed at the network layer and waits for its queue's next
    // round: the body offers its retry meanwhile.
    void stickerDownloadWaiting();
    void stickerUrlFailed(const MessageStickerInfo &info);
    void initGifPlayer();
    // The bubble calls these as it comes into view and leaves it.
    void continueVideoGif();
    void pauseGif();
    void stopGif();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    QString uploadFilePath() const override { return m_fileMessage.getFilePath(); }
    void showUploadProgress(qlonglong done, qlonglong total) override;
    void showUploadStopped() override;
    FileMessage completeUpload(const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl) override;

private:
    void resolveSize(const QSize &imageSize);
    void resolveProgressCircleSizePos();
    void setProgressCircleIconKind();
    int devicePixelRatioOfBody() const;
    void showPixmap(const QPixmap &pixmap);
    // The sticker's side in device pixels.
    QSize stickerPixelSize() const;
    // An avatar picture at its own size.
    void showAvatarPicture(const QImage &image);
    void initFileMessageImage();
    void startDownloadingFileThumbnail(const FileMessage &message);
    // askedByUser: a click, not the automatic download the preferences may ask for.
    void startDownloadingFile(const FileMessage &message, bool askedByUser = false);
    void downloadFile(bool askedByUser);
    void listenForFile(bool on);
    void resetDownload();
    void loadAndScale(const QByteArray &content);
    void initUploadProcedure();
    // A video on disk shows a picture from the file itself, made off the GUI thread.
    void showVideoFrame();
    bool checkForVideoGif();
    // The sticker's picture arrives through imageReady; the manager's answers are no
    // longer needed.
    void listenForStickerImage();
    // Waits for the manager's answer about this sticker's addresses.
    void waitForStickerUrl();
    // The sticker's place while it has no picture: a pale square, with the retry circle
    // over it once the picture could not be had.
    void showStickerPlaceholder(bool offerRetry);
    void retrySticker();

    // Tag texts.
    QString sizeText(bool withGifPrefix) const;
    void setDownloadStatusToFileSize();
    void setDownloadStatusToVideoTime();
    void setDownloadStatusToVideoTimeAndSize();
    void setDownloadStatusToProgress(qlonglong done, qlonglong total);

    bool m_ownMessage = false;
    QWidget *m_hoverWidget = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QLabel *m_imageLabel = nullptr;
    TransparentFrame *m_infoTag = nullptr;
    ProgressCircle *m_progressCircle = nullptr;
    StaticFile m_staticFile;
    FileMessage m_fileMessage;
    MessageStickerInfo m_stickerInfo;
    // The sticker's addresses were asked for again after a failed download.
    bool m_stickerRenewed = false;
    bool m_stickerFailed = false;
    int m_bodyKind = AvatarBody;
    bool m_fileReady = false;
    int m_uploadMode = 0;
    bool m_openWhenDownloaded = false;
    FileMessageDownloadStatus m_downloadStatus;
    QSize m_displaySize{-1, -1};
    // The picture is built on the pool and becomes a pixmap on the GUI thread.
    QFuture<QImage> m_scaleFuture;
    QFutureWatcher<QImage> m_scaleWatcher;
    QPointer<QMovie> m_movie;
    GifPlayer *m_gifPlayer = nullptr;
    bool m_isVideoGif = false;
    double m_videoAspect = 0;
    QTimer m_gifStopTimer;
    std::function<qint64()> m_gifClock;
    qint64 m_gifPausedAt = 0;
    QString m_avatarThumbnailUrl;
    QString m_avatarImageUrl;
};
