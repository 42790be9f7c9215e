/*
 * Shows a voice message and joins three parties: the circle the user clicks, the StaticFile that
 * finds or fetches the recording, and the voice player. A click leads through play() to a request
 * whose answer, openingResult, either starts a fetch or hands the file to the player. From then on
 * the player calls timeUpdate to move the slider and stop() to let go. m_listening records that
 * the player has this body, and m_followedPosition tells a slider move made by the player from one
 * made by the user. setFileMessage comes first, since the other steps read the message it stores.
 */
#include "bubbles/PTTWidget.h"

#include "bubbles/ProgressCircle.h"
#include "files/UploadManager.h"
#include "kit/DoubleStateLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "media/PTTPlayer.h"
#include "model/message/MessageEnums.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Styled as the bubble's time, by the bubble's side.
const QString kTimeObjectName = QStringLiteral("PTTWidgetTime");
const QString kSliderObjectName = QStringLiteral("PosSlider");
// The slider has one step per pixel of its width.
constexpr int kSliderWidth = 200;
// The circle's value for a file that is wholly here or wholly sent; 0 stands for nothing fetched
// yet.
constexpr int kFullValue = 100;

// Pads to at least two digits and never cuts: 5 gives "05", 125 gives "125".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString minutesAndSeconds(double seconds)
{
    // The fraction is dropped, not rounded: 65.9 becomes 65 and reads "01:05".
    const qint64 whole = qint64(std::trunc(seconds));
    return twoDigits(whole / 60) + QLatin1Char(':') + twoDigits(whole % 60);
}

} // namespace

PTTWidget::PTTWidget(QWidget *parent, const UploadRequest &request)
    : UploaderWidget(parent)
    , m_mainLayout(new QHBoxLayout(this))
    , m_sliderLayout(new QVBoxLayout)
    , m_timeLabel(new DoubleStateLabel(this))
    , m_progressCircle(new ProgressCircle(this))
    , m_slider(new QSlider(this))
{
    setupWidgets();
    setUploadRequest(request);
    // The circle gets its colours from code, so a theme change has to set them again.
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &PTTWidget::updatePcColor);
}

PTTWidget::~PTTWidget() = default;

QString PTTWidget::idleTimeText(qint64 lengthMs)
{
    // 125900 ms gives 2 minutes, then 125 - 120 = 5 seconds: "02:05".
    const qint64 minutes = lengthMs / 60000;
    const qint64 seconds = lengthMs / 1000 - minutes * 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

QString PTTWidget::playingTimeText(double duration, double position)
{
    return minutesAndSeconds(position) + QStringLiteral(" / ") + minutesAndSeconds(duration);
}

void PTTWidget::setupWidgets()
{
    // Set explicitly so that a right-to-left parent does not mirror the row: the circle stays left
    // of the slider.
    setLayoutDirection(Qt::LeftToRight);
    m_progressCircle->setIconKind(ProgressCircle::PlayPause);
    m_mainLayout->setContentsMargins(3, 3, 3, 3);
    m_mainLayout->addWidget(m_progressCircle, 0);
    m_mainLayout->addLayout(m_sliderLayout);
    setupSlider();
    m_sliderLayout->setContentsMargins(0, 0, 0, 0);
    m_sliderLayout->setSpacing(0);
    m_sliderLayout->addWidget(m_slider);
    m_sliderLayout->addWidget(m_timeLabel);
    m_timeLabel->setTextFormat(Qt::PlainText);
    m_timeLabel->setFont(Fonts::getFont(MESSAGE_FONT_SIZE, false));
    m_timeLabel->setObjectName(kTimeObjectName);

    // The circle's signals are the user's requests and the StaticFile's are the answers; no slot
    // here waits for one.
    connect(m_progressCircle, &ProgressCircle::startDownload, this, &PTTWidget::startDownload);
    connect(m_progressCircle, &ProgressCircle::cancel, this, &PTTWidget::cancelDownload);
    connect(m_progressCircle, &ProgressCircle::open, this, &PTTWidget::play);
    connect(m_progressCircle, &ProgressCircle::pause, this, &PTTWidget::pause);
    connect(&m_staticFile, &StaticFile::downloadStatus, this, &PTTWidget::downloadStatus);
    connect(&m_staticFile, &StaticFile::openingResult, this, &PTTWidget::openingResult);
    connect(&m_staticFile, &StaticFile::downloadingProgress, this, &PTTWidget::downloadProgress);
    connect(&m_staticFile, &StaticFile::fileContentReady, this, &PTTWidget::downloadFinished);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &PTTWidget::downloadCanceled);
    connect(&m_staticFile, &StaticFile::downloadStalled, this, &PTTWidget::downloadStalled);
}

void PTTWidget::setupSlider()
{
    m_slider->setOrientation(Qt::Horizontal);
    m_slider->setObjectName(kSliderObjectName);
    m_slider->setFixedWidth(scale(kSliderWidth));
    m_slider->setMinimum(0);
    m_slider->setMaximum(scale(kSliderWidth));
    connect(m_slider, &QSlider::sliderPressed, this, &PTTWidget::sliderPressedSlot);
    connect(m_slider, &QSlider::sliderReleased, this, &PTTWidget::sliderReleasedSlot);
    // valueChanged also fires for setValue calls made by this class, so the slot has to tell those
    // from a drag.
    connect(m_slider, &QSlider::valueChanged, this, &PTTWidget::sliderValueChangedSlot);
    // There is nothing to seek in until openingResult hands a file to the player; stop() disables
    // the slider again.
    m_slider->setEnabled(false);
}

void PTTWidget::setFileMessage(const FileMessage &fileMessage, bool own, int uploading)
{
    m_fileMessage = fileMessage;
    m_timeLabel->setState(own);
    // Must be set before updatePcColor, which picks the circle's colours by it.
    m_own = own;
    updatePcColor();
    showDuration();
    m_uploading = uploading;
    // A message being sent follows its upload; any other asks whether its file is already here,
    // and the circle is set when the answer comes.
    if (uploading != 0)
        beginUpload(m_progressCircle, m_fileMessage.getFileSize());
    else
        checkDownloadStatus();
}

void PTTWidget::updatePcColor()
{
    m_progressCircle->setColorsByDirection(m_own);
}

void PTTWidget::checkDownloadStatus()
{
    // The answer arrives in downloadStatus.
    m_staticFile.requestDownloadStatus(m_fileMessage);
}

void PTTWidget::showDuration()
{
    m_timeLabel->setText(idleTimeText(m_fileMessage.getPushToTalkDuration()));
}

void PTTWidget::showTime(double duration, double position)
{
    m_timeLabel->setText(playingTimeText(duration, position));
}

void PTTWidget::downloadStatus(const FileMessageDownloadStatus &fmds)
{
    // A file already here looks the same as one just fetched. The empty array is enough, as
    // downloadFinished does not read its argument.
    if (fmds.isFileDownloaded())
        downloadFinished(QByteArray());
    else
        m_progressCircle->setValue(0);
}

void PTTWidget::startDownload()
{
    // Only a click (on the circle, or play on a voice not here) fetches it.
    m_staticFile.setAskedByUser(true);
    if (m_fileMessage.fileIdHasExtension())
        m_staticFile.requestFile(m_fileMessage.getFileUrl(), 1, FileNamingPattern::PushToTalk, false);
    else
        m_staticFile.requestFile(m_fileMessage, 1, FileNamingPattern::PushToTalk, false);
    // Moves the circle off 0 at once, before the first progress report.
    m_progressCircle->setValue(1);
    // Writes the length over the stalled text that an earlier try may have left.
    m_timeLabel->setText(idleTimeText(m_fileMessage.getPushToTalkDuration()));
}

void PTTWidget::downloadProgress(qlonglong downloaded, qlonglong total)
{
    // Equal counts mean the end, and so does 0 of 0, which therefore never reaches runningValue.
    if (downloaded == total) {
        m_progressCircle->setValue(kFullValue);
        return;
    }
    // A negative total gives no size to measure against, so the size carried by the message is
    // used instead.
    m_progressCircle->setValue(ProgressCircle::runningValue(downloaded, total < 0 ? m_fileMessage.getFileSize() : total));
}

void PTTWidget::downloadFinished(const QByteArray &)
{
    m_progressCircle->setValue(kFullValue);
    // A play click on a file that was not here flipped the control to its pause icon; the
    // fetch does not start playback, so it shows play again, unless the user started it
    // meanwhile (the circle is full as soon as the last byte arrives).
    if (!m_listening)
        m_progressCircle->setPause();
}

void PTTWidget::downloadCanceled()
{
    // The queue gave it up: a click tries again.
    m_progressCircle->setValue(0);
    m_timeLabel->setText(idleTimeText(m_fileMessage.getPushToTalkDuration()));
}

void PTTWidget::downloadStalled()
{
    // Only the label changes; the text stays until a new try, a cancel or playback writes a time
    // over it.
    m_timeLabel->setText(ProgressCircle::stalledText());
}

void PTTWidget::cancelDownload()
{
    // The circle is reset right here, without waiting for the StaticFile to report the cancel.
    m_staticFile.cancelDownload();
    m_progressCircle->setValue(0);
}

void PTTWidget::play()
{
    // Asks for the file whether or not it is here; openingResult decides between playing and
    // fetching.
    m_staticFile.requestOpening(m_fileMessage);
}

void PTTWidget::openingResult(bool isDownloaded, const QString &filePath)
{
    if (!isDownloaded) {
        startDownload();
        return;
    }
    // A file the player cannot open stops this body at once, which clears the flag.
    m_listening = true;
    // The flag is set before this call because play() may call stop() before it returns; set
    // afterwards, it would mark a failed file as playing.
    PTTPlayer::instance()->play(this, filePath);
    // Reads the flag again instead of passing true, so a file that failed to open leaves the
    // slider disabled.
    m_slider->setEnabled(m_listening);
    // The fetch's end may have put the play icon back between the click and this answer.
    if (m_listening)
        m_progressCircle->setPlay();
}

void PTTWidget::pause()
{
    // Only passes the request on. m_listening stays set, since a paused message still belongs to
    // the player.
    emit pausePTT();
}

void PTTWidget::timeUpdate(double duration, double currentPos)
{
    // Kept for sliderValueChangedSlot, which needs it to turn a slider step into a time.
    m_duration = duration;
    showTime(duration, currentPos);
    // Without a length there is no fraction to show, and the division below would be by zero.
    if (duration <= 0)
        return;
    // The slider has 200 steps: its move must not put its coarser time over the player's.
    m_followedPosition = currentPos;
    // At scale 1, 15 s of 61 s gives step 49, which converts back to only 14.9 s. setValue runs
    // sliderValueChangedSlot before it returns, so m_followedPosition has to be set before this
    // line and cleared after it.
    m_slider->setValue(int(std::trunc(scale(kSliderWidth) * currentPos / duration)));
    m_followedPosition = -1;
}

void PTTWidget::stop()
{
    m_listening = false;
    m_progressCircle->setPause();
    // If the slider was not at 0, this runs sliderValueChangedSlot, which writes a playing time to
    // the label. showDuration has to come after it to leave the plain length there.
    m_slider->setValue(0);
    showDuration();
    m_slider->setEnabled(false);
}

void PTTWidget::sliderPressedSlot()
{
    m_slider->setEnabled(true);
    emit posSliderPressed();
}

void PTTWidget::sliderValueChangedSlot(int pos)
{
    // No length is known before the first timeUpdate, so a step cannot be turned into a time.
    if (m_duration == 0)
        return;
    // The player moved the slider: its exact time is passed on and the label, already right, is
    // left alone.
    if (m_followedPosition >= 0) {
        emit posSliderValueChanged(m_followedPosition);
        return;
    }
    // The user moved it: at scale 1, step 50 of a 60 s message is 50 * 60 / 200 = 15 s.
    const double time = pos * m_duration / scale(kSliderWidth);
    showTime(m_duration, time);
    emit posSliderValueChanged(time);
}

void PTTWidget::sliderReleasedSlot()
{
    m_progressCircle->setPlay();
    emit posSliderReleased();
}

void PTTWidget::showUploadProgress(qlonglong done, qlonglong total)
{
    // An upload fills the circle by the same rules as a download, the negative total included.
    downloadProgress(done, total);
}

void PTTWidget::showUploadStopped()
{
    showDuration();
    m_progressCircle->setValue(0);
}

FileMessage PTTWidget::completeUpload(const QString &fileId, const QString &fileUrl, const QString &)
{
    // The upload's id and address go into the stored message, so the copy returned here and later
    // requests from this body both use them.
    m_fileMessage.setFileId(fileId);
    m_fileMessage.setFileUrl(fileUrl);
    m_fileMessage.setThumbnailUrl(QString());
    // The recording is already on this device, so the body goes straight to its ready state.
    downloadFinished(QByteArray());
    return m_fileMessage;
}
