/*
 * Shows a file or a location beside a transfer circle and takes it from idle through running to
 * complete. setFileMessage() begins either the upload or the download side; after that, signals
 * from StaticFile or the upload hooks drive the labels and the circle. A finished download and a
 * finished upload both end in fileContentReady(), which sets the icon for the kind of file.
 * Opening goes through StaticFile as well: open() asks, and openingResult() plays, offers or opens
 * the file, or fetches it again.
 */
#include "bubbles/OtherFileWidget.h"

#include "bubbles/ProgressCircle.h"
#include "files/FileNamingPattern.h"
#include "files/UploadManager.h"
#include "kit/DoubleStateLabel.h"
#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "media/DesktopOpener.h"
#include "media/MusicPlayer.h"
#include "model/message/MessageEnums.h"
#include "runtime/Formatters.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kNameObjectName = QStringLiteral("OtherFileWidgetNameLabel");
const QString kSizeObjectName = QStringLiteral("OtherFileWidgetSizeLabel");
const QString kMusicSuffix = QStringLiteral(".mp3");
// Exact case: only the client's own theme files are offered.
const QString kThemeSuffix = QStringLiteral(".KDTheme");
const QString kMapScheme = QStringLiteral("https");
const QString kMapPath = QStringLiteral("/maps");
const QString kMapQuery = QStringLiteral("&z=17&q=%1,%2");
const QString kSizePrefix = QStringLiteral("/ ");
const QString kStalledSeparator = QStringLiteral(" \u00b7 ");
constexpr int kLabelFontSize = 21;
constexpr int kLocationFontSize = 20;
constexpr int kMinimumWidth = 250;
constexpr int kNameRoom = 390;
constexpr int kNameCircleRoom = 40;
constexpr int kNameGap = 25;
// The circle's value for a complete transfer; 0 is idle, and a transfer on its way lies between
// them.
constexpr int kFullValue = 100;

// Takes the default at its first call, which must come after the static kDefaultMapHost has been
// built.
QString &mapHostSetting()
{
    static QString host = OtherFileWidget::kDefaultMapHost;
    return host;
}

// Unlike the theme suffix, this one is matched in any case, so "A.MP3" is music too.
bool isMusicPath(const QString &path)
{
    return path.toLower().endsWith(kMusicSuffix);
}

bool isThemePath(const QString &path)
{
    return path.endsWith(kThemeSuffix);
}

} // namespace

const QString OtherFileWidget::kDefaultMapHost = QStringLiteral("maps.google.com");
const QString OtherFileWidget::kThemeApplicator = QStringLiteral("ThemeApply");

OtherFileWidget::OtherFileWidget(QWidget *parent, int uploading, const UploadRequest &request)
    : UploaderWidget(parent)
    , m_mainLayout(new QHBoxLayout(this))
    , m_textLayout(new QVBoxLayout)
    , m_progressCircle(new ProgressCircle(this))
    , m_nameLabel(new DoubleStateLabel(this))
    , m_progressLabel(new DoubleStateLabel(this))
    , m_sizeLabel(new DoubleStateLabel(this))
{
    setupWidgets();
    // The flag and the request must be in place before setFileMessage(), which chooses between
    // upload and download by the flag.
    m_uploading = uploading;
    setUploadRequest(request);
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &OtherFileWidget::updatepcColor);
}

OtherFileWidget::~OtherFileWidget() = default;

QString OtherFileWidget::mapHost()
{
    return mapHostSetting();
}

void OtherFileWidget::setMapHost(const QString &host)
{
    // An empty host brings the default back, so a map address is not left without one.
    mapHostSetting() = host.isEmpty() ? kDefaultMapHost : host;
}

void OtherFileWidget::setupWidgets()
{
    m_mainLayout->setContentsMargins(5, 5, 5, 0);
    m_mainLayout->setSpacing(5);
    m_mainLayout->setAlignment(Qt::AlignVCenter);
    // Fixed, so that the circle stays to the left of the name in a right-to-left interface too.
    setLayoutDirection(Qt::LeftToRight);

    m_progressCircle->setIconKind(ProgressCircle::File);
    m_mainLayout->addWidget(m_progressCircle, 0);

    m_nameLabel->setObjectName(kNameObjectName);
    m_progressLabel->setObjectName(kSizeObjectName);
    m_sizeLabel->setObjectName(kSizeObjectName);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom | Qt::AlignAbsolute);
    m_progressLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_sizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden until a transfer reports: showProgress() shows it and showFileSize() hides it again.
    m_progressLabel->hide();
    const QFont font = Fonts::getFont(scale(kLabelFontSize), false);
    for (DoubleStateLabel *label : {m_nameLabel, m_progressLabel, m_sizeLabel}) {
        // File names come from peers: never markup.
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
    }

    m_textLayout->setContentsMargins(0, 0, 0, 0);
    m_textLayout->setSpacing(0);
    m_textLayout->addWidget(m_nameLabel, 1);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(0);
    sizeRow->addWidget(m_progressLabel);
    sizeRow->addWidget(m_sizeLabel);
    // Takes up the spare width, so that the total stays right beside the amount done.
    sizeRow->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Preferred));
    m_textLayout->addLayout(sizeRow);
    m_mainLayout->addLayout(m_textLayout);

    connect(&m_staticFile, &StaticFile::openingResult, this, &OtherFileWidget::openingResult);
    m_openWhenReady = false;
    m_downloadStatus = FileMessageDownloadStatus();
    setMinimumWidth(scale(kMinimumWidth));
}

// Upload or download is settled here by m_uploading. The message is stored first, because the size
// line and the transfer calls below read it from the member. The connections are unique, so the
// method can be called again for the same body, for example with an updated message, without slots
// running twice.
void OtherFileWidget::setFileMessage(const FileMessage &fileMessage, bool own)
{
    m_fileMessage = fileMessage;
    showFileSize();
    setFileName(FileNamingPattern::shownFileName(fileMessage.getFileName()));
    adjustSize();
    setOwnMessage(own);
    updatepcColor();
    if (m_uploading != 0) {
        beginUpload(m_progressCircle, m_fileMessage.getFileSize());
    } else {
        // A click that comes before the status answer starts the download all the same.
        connectDownloadSignals();
        // Connected before the request, so that even an immediate answer is received. The overload
        // is spelled out because a getter has the same name.
        connect(&m_staticFile, &StaticFile::downloadStatus, this,
                qOverload<const FileMessageDownloadStatus &>(&OtherFileWidget::downloadStatus), Qt::UniqueConnection);
        m_staticFile.requestDownloadStatus(m_fileMessage);
    }
    connect(m_progressCircle, &ProgressCircle::open, this, &OtherFileWidget::open, Qt::UniqueConnection);
}

// A location has no transfer, so no download signals are connected; the circle's open signal leads
// to the map instead of to StaticFile.
void OtherFileWidget::setLocation(bool own, const LocationMessage &location)
{
    setOwnMessage(own);
    // The control is complete at once: its arc never shows, only the disc.
    m_progressCircle->setColorsByDirection(own);
    m_nameLabel->setFont(Fonts::getFont(kLocationFontSize, false));
    m_nameLabel->setText(tr("_location"));
    m_location = location;
    m_progressCircle->setIconKind(ProgressCircle::Location);
    m_progressCircle->setValue(kFullValue);
    connect(m_progressCircle, &ProgressCircle::open, this, &OtherFileWidget::openLocation, Qt::UniqueConnection);
}

void OtherFileWidget::setOwnMessage(bool own)
{
    // Kept so that updatepcColor() can choose the colours again when the theme changes.
    m_own = own;
    for (DoubleStateLabel *label : {m_nameLabel, m_progressLabel, m_sizeLabel})
        label->setState(own);
}

void OtherFileWidget::updatepcColor()
{
    m_progressCircle->setColorsByDirection(m_own);
}

void OtherFileWidget::setFileName(const QString &name)
{
    // With a scale of 1 this leaves 390 - 40 - 25 = 325 pixels; the gap itself is not scaled.
    // Cutting in the middle keeps the start of a long name and its suffix in view.
    const int room = scale(kNameRoom) - scale(kNameCircleRoom) - kNameGap;
    m_nameLabel->setText(QFontMetrics(m_nameLabel->font()).elidedText(name, Qt::ElideMiddle, room));
}

void OtherFileWidget::downloadStatus(const FileMessageDownloadStatus &fmds)
{
    m_downloadStatus = fmds;
    // A file already on disk takes the same path as one that has just arrived; the content is
    // empty because the slot does not use it.
    if (fmds.isFileDownloaded()) {
        fileContentReady(QByteArray());
        return;
    }
    connectDownloadSignals();
    checkAutoDownload();
}

// A circle value other than 0 means a transfer is running or done, and a message without a file
// address has nothing to fetch.
void OtherFileWidget::checkAutoDownload()
{
    // Asked again after the preferences change: a file on its way or on disk stays as it is.
    if (m_uploading != 0 || isDownloaded() || m_progressCircle->value() != 0 || m_fileMessage.getFileUrl().isEmpty())
        return;
    if (Globals::mainSettings().autoDownloadFiles())
        downloadFile(false);
}

// Called from setFileMessage(), downloadStatus() and openingResult(), often for the same body.
// Without unique connections one click would start the download several times.
void OtherFileWidget::connectDownloadSignals()
{
    connect(m_progressCircle, &ProgressCircle::startDownload, this, &OtherFileWidget::startDownload,
            Qt::UniqueConnection);
    connect(m_progressCircle, &ProgressCircle::cancel, this, &OtherFileWidget::cancelDownload, Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadingProgress, this, &OtherFileWidget::downloadProgress,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::fileContentReady, this, &OtherFileWidget::fileContentReady,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadCanceled, this, &OtherFileWidget::downloadCanceled,
            Qt::UniqueConnection);
    connect(&m_staticFile, &StaticFile::downloadStalled, this, &OtherFileWidget::downloadStalled,
            Qt::UniqueConnection);
}

void OtherFileWidget::startDownload()
{
    downloadFile(true);
}

void OtherFileWidget::downloadFile(bool askedByUser)
{
    // Clears what an earlier try left behind, be it progress or the stalled text.
    showFileSize();
    // Set before the request, so that the request starts with the right origin: a click or the
    // preferences.
    m_staticFile.setAskedByUser(askedByUser);
    m_staticFile.requestFile(m_fileMessage, 1, FileNamingPattern::UserDownloads, false);
}

void OtherFileWidget::downloadProgress(qlonglong downloaded, qlonglong total)
{
    showProgress(downloaded, total);
}

void OtherFileWidget::showProgress(qint64 done, qint64 total)
{
    // A negative total means the size is not known from the transfer, so the size stated in the
    // message stands in.
    if (total < 0)
        total = m_fileMessage.getFileSize();
    if (m_progressLabel->isHidden())
        m_progressLabel->show();
    // As wide as the longest text of this total, so the row does not jitter.
    m_progressLabel->setFixedWidth(QFontMetrics(m_progressLabel->font()).horizontalAdvance(sizeProgressTemplate(done, total)));
    m_progressLabel->setText(formatSizeIn(done, total));
    m_sizeLabel->setText(kSizePrefix + formatFileSize(total));
    m_progressCircle->setValue(ProgressCircle::runningValue(done, total));
}

void OtherFileWidget::showFileSize()
{
    // isHidden() reads the label's own flag; isVisible() would also be false while the bubble
    // itself is not on screen.
    if (!m_progressLabel->isHidden())
        m_progressLabel->hide();
    m_progressLabel->clear();
    m_sizeLabel->setText(formatFileSize(m_fileMessage.getFileSize()));
}

void OtherFileWidget::fileContentReady(const QByteArray &)
{
    showFileSize();
    m_progressCircle->setValue(kFullValue);
    // Recorded here because a download or an upload can finish without a new status answer, and
    // isDownloaded() reads this status.
    m_downloadStatus.setFileStatus(1);
    // A path from the status answer wins; otherwise StaticFile knows where the file is.
    if (m_downloadStatus.filePath().isEmpty())
        m_downloadStatus.setFilePath(m_staticFile.filePath());
    // Announced only when the message had no path, so a message that already has one causes no
    // further signal.
    if (m_fileMessage.getFilePath().isEmpty()) {
        m_fileMessage.setFilePath(m_staticFile.filePath());
        emit setFilePath(m_fileMessage);
    }
    const QString path = m_downloadStatus.filePath();
    if (isMusicPath(path)) {
        m_progressCircle->setIconKind(ProgressCircle::PlayPause);
        connect(m_progressCircle, &ProgressCircle::pause, this, &OtherFileWidget::paused, Qt::UniqueConnection);
    } else if (isThemePath(path)) {
        m_progressCircle->setIconKind(ProgressCircle::ThemeFile);
    }
    m_progressCircle->update();
    if (m_openWhenReady) {
        // Cleared before open(): if the file proves missing again, openingResult() sets the flag
        // anew, and clearing it afterwards could wipe that out.
        m_openWhenReady = false;
        open();
    }
}

// Nothing is opened here: StaticFile looks at the file first and answers through openingResult().
void OtherFileWidget::open()
{
    m_staticFile.requestOpening(m_fileMessage);
}

void OtherFileWidget::openingResult(bool isDownloaded, const QString &filePath)
{
    if (!isDownloaded) {
        // Gone or changed on disk: fetched again and opened once it is back.
        connectDownloadSignals();
        m_progressCircle->setInstantValueAndStartAnimation(1);
        showProgress(0, m_fileMessage.getFileSize());
        startDownload();
        m_openWhenReady = true;
        return;
    }
    const QUrl url = QUrl::fromLocalFile(filePath);
    if (isMusicPath(url.toString())) {
        // Set before play(), so that an updateState(Playing) coming back finds no change and
        // leaves the circle as it is.
        m_musicState = MusicPlayerWidget::Playing;
        MusicPlayer::instance()->play(this, filePath);
    } else if (isThemePath(url.toString())) {
        connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &OtherFileWidget::popupWarningResponse,
                Qt::UniqueConnection);
        // The popup's answer carries only the applicator, so the path has to wait here until the
        // user replies.
        m_themeFilePath = filePath;
        PopUpWarning::showWarning(tr("_ApplyTheme?"), kThemeApplicator, true, PopUpWarning::NoYesButtons);
    } else {
        // A file that could run as a program is never launched from a chat.
        DesktopOpener::open(filePath);
    }
}

void OtherFileWidget::popupWarningResponse(PopUpWarning::response rsp, const QString &applicator)
{
    // The popup is shared, so answers to other questions arrive here too; they are passed over and
    // the connection stays.
    if (applicator != kThemeApplicator)
        return;
    // All bodies use the same applicator text. One left connected would apply its own file when
    // the user says yes to another body's theme.
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &OtherFileWidget::popupWarningResponse);
    // The theme handler checks the file before it applies it.
    if (rsp == PopUpWarning::Yes)
        ThemeHandler::instance()->setUserThemeFile(m_themeFilePath);
}

// The fixed 'f' format keeps small values out of exponent form: latitude 52.5 and longitude
// 0.00001 give "q=52.500000,0.000010".
QUrl OtherFileWidget::locationUrl(const LocationMessage &location)
{
    QUrl url;
    url.setScheme(kMapScheme);
    url.setHost(mapHost());
    url.setPath(kMapPath);
    url.setQuery(kMapQuery.arg(location.getLatitude(), 0, 'f', 6).arg(location.getLongitude(), 0, 'f', 6));
    return url;
}

void OtherFileWidget::openLocation()
{
    QDesktopServices::openUrl(locationUrl(m_location));
}

void OtherFileWidget::cancelDownload()
{
    // An upload is identified by the path of its local file, a download by this body's own
    // StaticFile.
    if (m_uploading != 0)
        emit cancelUpload(m_fileMessage.getFilePath());
    else
        m_staticFile.cancelDownload();
    showFileSize();
    m_progressCircle->setValue(0);
}

void OtherFileWidget::downloadCanceled()
{
    showFileSize();
    m_progressCircle->setValue(0);
}

void OtherFileWidget::downloadStalled()
{
    // Has to run first, because it resets the size label that the next step fills with the stalled
    // text.
    downloadCanceled();
    // One label, the size first: its direction keeps the two in order in either language.
    m_sizeLabel->setText(formatFileSize(m_fileMessage.getFileSize()) + kStalledSeparator + ProgressCircle::stalledText());
}

void OtherFileWidget::paused()
{
    // Recorded before the signal, so that the player's own report of the pause changes nothing.
    m_musicState = MusicPlayerWidget::Paused;
    emit pause();
}

void OtherFileWidget::updateState(MusicPlayerWidget::State value)
{
    // Stops echoes: a state this body set itself does not touch the circle a second time.
    if (value == m_musicState)
        return;
    m_musicState = value;
    // Paused and Stopped look the same on the circle; only Playing has its own look.
    if (value == MusicPlayerWidget::Playing)
        m_progressCircle->setPlay();
    else
        m_progressCircle->setPause();
}

void OtherFileWidget::stop()
{
}

void OtherFileWidget::showUploadProgress(qlonglong done, qlonglong total)
{
    showProgress(done, total);
}

void OtherFileWidget::showUploadStopped()
{
    // Idle with the retry icon: the control's kind is Upload.
    showFileSize();
    m_progressCircle->setValue(0);
}

FileMessage OtherFileWidget::completeUpload(const QString &fileId, const QString &fileUrl, const QString &)
{
    m_fileMessage.setFileId(fileId);
    m_fileMessage.setFileUrl(fileUrl);
    // Files of this kind keep no thumbnail address.
    m_fileMessage.setThumbnailUrl(QString());
    // Must come before fileContentReady(), which takes the path from StaticFile when the status
    // holds none, as for an upload that never asked for a status.
    m_staticFile.setFilePath(m_fileMessage.getFilePath());
    fileContentReady(QByteArray());
    // Returned last, so that the caller's copy has the id, the address and any path filled in
    // above.
    return m_fileMessage;
}
