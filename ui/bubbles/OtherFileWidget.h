#pragma once

#include "bubbles/UploaderWidget.h"
#include "files/StaticFile.h"
#include "kit/PopUpWarning.h"
#include "media/MusicPlayerWidget.h"
#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"
#include "model/message/LocationMessage.h"

#include <QString>
#include <QUrl>

class DoubleStateLabel;
class ProgressCircle;
class QHBoxLayout;
class QVBoxLayout;

// The body of a message that carries any other file, or a location: the file's name and
// size beside a transfer circle. A downloaded file opens on the desktop (one that could run
// as a program has its folder shown), an ".mp3" plays on the music bar and a theme file
// offers itself as the theme; a location opens a web map. For a file this device is
// sending it follows the upload and completes the message. Owned by its bubble; GUI thread.
class OtherFileWidget : public UploaderWidget
{
    Q_OBJECT

public:
    // uploading nonzero: the body shows a file this device is sending, whose request is kept.
    OtherFileWidget(QWidget *parent, int uploading, const UploadRequest &request);
    ~OtherFileWidget() override;

    void setFileMessage(const FileMessage &fileMessage, bool own);
    void setLocation(bool own, const LocationMessage &location);

    FileMessageDownloadStatus downloadStatus() const { return m_downloadStatus; }
    bool isDownloaded() const { return m_downloadStatus.isFileDownloaded(); }
    // Starts the download when the preferences ask for files to come on their own; the
    // bubble calls it again after the preferences change.
    void checkAutoDownload();
    FileMessage fileMessage() const { return m_fileMessage; }
    bool isUploading() const { return m_uploading != 0; }
    ProgressCircle *progressCircle() const { return m_progressCircle; }
    DoubleStateLabel *nameLabel() const { return m_nameLabel; }
    DoubleStateLabel *progressLabel() const { return m_progressLabel; }
    DoubleStateLabel *sizeLabel() const { return m_sizeLabel; }
    MusicPlayerWidget::State musicState() const { return m_musicState; }

    // The web map a location opens: https on this host, path "/maps", zoom 17 and the
    // coordinates with six decimals.
    static QUrl locationUrl(const LocationMessage &location);
    static QString mapHost();
    static void setMapHost(const QString &host);
    static const QString kDefaultMapHost;
    // The applicator of the theme question, which the warning popup hands back.
    static const QString kThemeApplicator;

signals:
    void setFilePath(FileMessage fMessage);
    // To the music player: the user paused this body's music.
    void pause();

public slots:
    // The user's click: the file may come from any host the message names.
    void startDownload();
    void cancelDownload();
    void open();
    void downloadProgress(qlonglong downloaded, qlonglong total);
    void fileContentReady(const QByteArray &content);
    void openLocation();
    void downloadStatus(const FileMessageDownloadStatus &fmds);
    void openingResult(bool isDownloaded, const QString &filePath);
    void updatepcColor();
    void paused();
    void updateState(MusicPlayerWidget::State value);
    // The music player lets go of this body; its state already said so.
    void stop();
    void popupWarningResponse(PopUpWarning::response rsp, const QString &applicator);
    void downloadCanceled();
    // Idle again, the size line saying the download stalled until the next try.
    void downloadStalled();

protected:
    QString uploadFilePath() const override { return m_fileMessage.getFilePath(); }
    void showUploadProgress(qlonglong done, qlonglong total) override;
    void showUploadStopped() override;
    FileMessage completeUpload(const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl) override;

private:
    // askedByUser: a click, not the automatic download the preferences may ask for.
    void downloadFile(bool askedByUser);
    void setupWidgets();
    void setFileName(const QString &name);
    void setOwnMessage(bool own);
    void showProgress(qint64 done, qint64 total);
    void showFileSize();
    void connectDownloadSignals();

    QHBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_textLayout = nullptr;
    ProgressCircle *m_progressCircle = nullptr;
    DoubleStateLabel *m_nameLabel = nullptr;
    DoubleStateLabel *m_progressLabel = nullptr;
    DoubleStateLabel *m_sizeLabel = nullptr;
    FileMessage m_fileMessage;
    LocationMessage m_location;
    StaticFile m_staticFile;
    int m_uploading = 0;
    bool m_openWhenReady = false;
    FileMessageDownloadStatus m_downloadStatus;
    bool m_own = false;
    MusicPlayerWidget::State m_musicState = MusicPlayerWidget::Stopped;
    QString m_themeFilePath;
};
