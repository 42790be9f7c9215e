#pragma once

#include "bubbles/UploaderWidget.h"
#include "files/StaticFile.h"
#include "model/file/FileMessageDownloadStatus.h"
#include "model/message/FileMessage.h"

#include <QString>

class DoubleStateLabel;
class ProgressCircle;
class QHBoxLayout;
class QSlider;
class QVBoxLayout;

// The body of a recorded voice message: a play/pause circle, a position slider and the time
// text. The file is fetched on a click; playback belongs to the voice player, which drives
// the body while it serves it. For a voice message this device is sending it follows the
// upload and completes the message. Owned by its bubble; GUI thread.
class PTTWidget : public UploaderWidget
{
    Q_OBJECT

public:
    PTTWidget(QWidget *parent, const UploadRequest &request);
    ~PTTWidget() override;

    // uploading nonzero: the body shows a voice message this device is sending.
    void setFileMessage(const FileMessage &fileMessage, bool own, int uploading);

    FileMessage fileMessage() const { return m_fileMessage; }
    ProgressCircle *progressCircle() const { return m_progressCircle; }
    QSlider *slider() const { return m_slider; }
    DoubleStateLabel *timeLabel() const { return m_timeLabel; }
    double duration() const { return m_duration; }

    // "mm:ss" of a recorded length in milliseconds, and "mm:ss / mm:ss" of a position in a
    // duration in seconds, each truncated to whole seconds; minutes run past 59.
    static QString idleTimeText(qint64 lengthMs);
    static QString playingTimeText(double duration, double position);

signals:
    void pausePTT();
    void posSliderPressed();
    void posSliderReleased();
    // A time in seconds.
    void posSliderValueChanged(double);

public slots:
    void startDownload();
    void cancelDownload();
    void downloadProgress(qlonglong downloaded, qlonglong total);
    void downloadFinished(const QByteArray &arr);
    void downloadCanceled();
    // Idle again, the time label saying the download stalled until the next try.
    void downloadStalled();
    void play();
    void pause();
    // The voice player lets go of this body: end of the file, or another player took over.
    void stop();
    void timeUpdate(double duration, double currentPos);
    void downloadStatus(const FileMessageDownloadStatus &fmds);
    void openingResult(bool isDownloaded, const QString &filePath);
    void sliderPressedSlot();
    void sliderReleasedSlot();
    void sliderValueChangedSlot(int pos);
    void updatePcColor();

protected:
    QString uploadFilePath() const override { return m_fileMessage.getFilePath(); }
    void showUploadProgress(qlonglong done, qlonglong total) override;
    void showUploadStopped() override;
    FileMessage completeUpload(const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl) override;

private:
    void setupWidgets();
    void setupSlider();
    void showTime(double duration, double position);
    void showDuration();
    void checkDownloadStatus();

    QHBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_sliderLayout = nullptr;
    DoubleStateLabel *m_timeLabel = nullptr;
    ProgressCircle *m_progressCircle = nullptr;
    QSlider *m_slider = nullptr;
    FileMessage m_fileMessage;
    StaticFile m_staticFile;
    int m_uploading = 0;
    double m_duration = 0;
    // While the player's time moves the slider: that time, else -1.
    double m_followedPosition = -1;
    // Whether the voice player has this message: a fetch that ends while it plays must not
    // put the play icon back.
    bool m_listening = false;
    bool m_own = false;
};
