/*
 * Shows one sticker package: a header, a tall sheet picture in a scroll area, and a round button
 * whose value stands for the installation state. setPackageInfo makes a package current, and the
 * later calls for progress, installation and refusal act only when they name that same package.
 * Presses on the button leave as download, cancel or uninstall signals, the last after a
 * confirmation. m_downloadAsked bridges the time between a press and the first news of that
 * download.
 */
#include "composer/StickerPackageInfoContentWidget.h"

#include "bubbles/ProgressCircle.h"
#include "composer/StickerPackageInfoHeaderWidget.h"
#include "composer/StickerStoreLook.h"
#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"
#include "kit/CustomScrollArea.h"
#include "kit/DialogManager.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Goes out with the question to the shared warning and comes back with its answer, so an answer to
// somebody else's question uninstalls nothing here.
const QString kApplicator = QStringLiteral("StickerPackageInfoContentWidget");
const QString kDiscColor = QStringLiteral("primary_color");
const QString kArcColor = QStringLiteral("secondary_color");
const QString kThemedButtonColor = QStringLiteral("sticker_market_download_icon_color");
constexpr int kPictureRequest = 1;
constexpr int kMinimumHeight = 550;
constexpr int kSheetMinimumHeight = 345;
// The sheet takes the full width and any height up to this.
constexpr int kSheetMaximumHeight = 10000;
// The button's left edge as a share of the width it is placed by: Qt gives a new child widget 100
// pixels, so it stands at 20.
constexpr double kButtonPlace = 0.2;
// The refusal's line: the warning colour of the style sheet, clear of the round button.
const QString kRefusalNoteName = QStringLiteral("ErrorMess");
constexpr int kRefusalNotePixels = 18;
constexpr int kRefusalNoteSideRoom = 70;
constexpr int kRefusalNoteTopRoom = 24;

} // namespace

StickerPackageInfoContentWidget::StickerPackageInfoContentWidget(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_header(nullptr)
    , m_scrollArea(nullptr)
    , m_sheetLabel(nullptr)
    , m_downloadButton(nullptr)
{
    setupWidgets();
}

void StickerPackageInfoContentWidget::setupWidgets()
{
    setMinimumHeight(scale(kMinimumHeight));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    LanguageManager::setLayoutDirection(this);

    m_header = new StickerPackageInfoHeaderWidget(this);
    m_scrollArea = new CustomScrollArea(this, true);
    m_scrollArea->setMinimumHeight(scale(kSheetMinimumHeight));
    m_sheetLabel = new QLabel;
    m_sheetLabel->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_sheetLabel);
    renewSheetFile();

    m_refusalNote = new QLabel(this);
    StickerStoreLook::styleText(m_refusalNote, kRefusalNotePixels, StickerStoreLook::Ground::Card);
    m_refusalNote->setObjectName(kRefusalNoteName);
    m_refusalNote->setAlignment(Qt::AlignCenter);
    m_refusalNote->setWordWrap(true);
    m_refusalNote->setContentsMargins(scale(kRefusalNoteSideRoom), scale(kRefusalNoteTopRoom),
                                      scale(kRefusalNoteSideRoom), 0);
    m_refusalNote->hide();

    m_layout->addWidget(m_header, 0, Qt::AlignTop);
    m_layout->addWidget(m_refusalNote, 0);
    m_layout->addWidget(m_scrollArea, 0);
    m_layout->addStretch();

    m_downloadButton = new ProgressCircle(this);
    m_downloadButton->setIconKind(ProgressCircle::Package);
    const ThemeHandler *theme = ThemeHandler::instance();
    m_downloadButton->setBackgroundColor(theme->getColor(kDiscColor));
    m_downloadButton->setColor(theme->getColor(kArcColor));
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &StickerPackageInfoContentWidget::updateTheme);
    // Placed once, while the widget still has a new child's width.
    m_downloadButton->move(int(kButtonPlace * width()), m_header->height() - m_downloadButton->height() / 2);
    m_downloadButton->raise();
    connect(m_downloadButton, &ProgressCircle::startDownload, this, &StickerPackageInfoContentWidget::startDownload);
    connect(m_downloadButton, &ProgressCircle::cancel, this, &StickerPackageInfoContentWidget::cancelDownload);
    connect(m_downloadButton, &ProgressCircle::open, this, &StickerPackageInfoContentWidget::openClicked);
}

void StickerPackageInfoContentWidget::renewSheetFile()
{
    // A new file object hears nothing of what the old one waited for.
    delete m_sheetFile;
    m_sheetFile = new StaticFile(this);
    connect(m_sheetFile, &StaticFile::imageReady, this, &StickerPackageInfoContentWidget::imageReady);
}

// Emptying the label alone would not be enough: a picture still on its way for the former package
// could fill the sheet again.
void StickerPackageInfoContentWidget::clearSheet()
{
    m_sheetLabel->setPixmap(QPixmap());
    renewSheetFile();
}

void StickerPackageInfoContentWidget::setPackageInfo(const StickerPackageInfoAndInstallationData &data)
{
    if (data.stickersThumbnail().isEmpty())
        clearSheet();
    else
        m_sheetFile->requestFile(data.stickersThumbnail(), kPictureRequest, FileNamingPattern::Stickers, true);
    // Details answered again for the package shown, after its download was asked for here but
    // before the store heard of it, still call it available: the running circle stays, or the
    // refusal that follows would find an idle button and its note would be lost.
    const bool askedForHere = m_downloadAsked && data.id() == m_package.id()
        && data.installationState() == StickerPackageInfoAndInstallationData::Available;
    // The comparison above needs the former m_package, so it is made before the new data is
    // stored. Another package, or any state but Available, clears the flag.
    m_downloadAsked = askedForHere;
    m_package = data;
    m_header->setPackageInfo(m_package);
    if (!askedForHere) {
        m_refusalNote->hide();
        applyInstallationState(data);
    }
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_header->show();
    m_sheetLabel->show();
    m_scrollArea->show();
    m_downloadButton->show();
    // The button is in no layout and overlaps the header's lower edge, so it must stay on top of
    // the stacking order.
    m_downloadButton->raise();
}

// Call it once m_package holds this data: the progress and installed branches compare the id with
// m_package and would otherwise drop it. A state outside the three leaves the button as it is.
void StickerPackageInfoContentWidget::applyInstallationState(const StickerPackageInfoAndInstallationData &data)
{
    switch (data.installationState()) {
    case StickerPackageInfoAndInstallationData::Available:
        m_downloadButton->instantResetValue();
        break;
    case StickerPackageInfoAndInstallationData::OnItsWay:
        setDownloadProgress(data.id(), data.downloaded(), data.total());
        break;
    case StickerPackageInfoAndInstallationData::Installed:
        setInstalled(data.id());
        break;
    default:
        break;
    }
}

// News of a package no longer shown is dropped, and so is a total of 0 or less, which gives no
// share to draw. A computed value of 0 is raised to 1, which also lets setRefused tell a running
// download from an idle button.
void StickerPackageInfoContentWidget::setDownloadProgress(const QString &packageId, qint64 received, qint64 total)
{
    if (packageId != m_package.id() || total <= 0)
        return;
    m_downloadAsked = false;
    // A running download never looks idle nor finished: the full circle is kept for the
    // installed package.
    m_downloadButton->setValue(qBound(1, ProgressCircle::runningValue(received, total), kLastRunningValue));
}

void StickerPackageInfoContentWidget::setInstalled(const QString &packageId)
{
    if (packageId != m_package.id())
        return;
    m_downloadAsked = false;
    m_downloadButton->setValue(m_downloadButton->maximum());
}

// Only a value strictly between 0 and the maximum counts as a running download. At 0 nothing is
// running and at the maximum the package is installed, so a refusal then changes nothing and shows
// no note.
void StickerPackageInfoContentWidget::setRefused(const QString &packageId)
{
    const int value = m_downloadButton->value();
    if (packageId != m_package.id() || value <= 0 || value >= m_downloadButton->maximum())
        return;
    m_downloadAsked = false;
    m_downloadButton->instantResetValue();
    m_refusalNote->setText(tr("_stickerPackageNotInstalled"));
    m_refusalNote->show();
}

void StickerPackageInfoContentWidget::startDownload()
{
    m_refusalNote->hide();
    // Set before the signal goes out: a directly connected receiver may answer with setPackageInfo
    // before emit returns, and must find the flag already up.
    m_downloadAsked = true;
    emit download(m_package.id());
}

// With the flag down, the next details that call the package Available reset the circle.
void StickerPackageInfoContentWidget::cancelDownload()
{
    m_downloadAsked = false;
    emit cancel(m_package.id());
}

void StickerPackageInfoContentWidget::openClicked()
{
    confirmUninstall();
}

void StickerPackageInfoContentWidget::confirmUninstall()
{
    if (!m_dialogManager) {
        m_dialogManager = new DialogManager(this);
        m_dialogManager->hide();
    }
    // popUpresponse disconnects itself at each response, so every question connects anew. Asking
    // twice before an answer must not connect twice, or one Yes would emit uninstall twice.
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &StickerPackageInfoContentWidget::popUpresponse,
            Qt::UniqueConnection);
    PopUpWarning::showWarning(tr("_areYouSure"), kApplicator, false, PopUpWarning::NoYesButtons);
    m_dialogManager->showDialog(PopUpWarning::instance());
}

void StickerPackageInfoContentWidget::popUpresponse(PopUpWarning::response response, QString applicator)
{
    if (applicator == kApplicator && response == PopUpWarning::Yes) {
        m_downloadButton->instantResetValue();
        emit uninstall(m_package.id());
    }
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this,
               &StickerPackageInfoContentWidget::popUpresponse);
}

void StickerPackageInfoContentWidget::imageReady(QImage image)
{
    // The width decides the size as long as the picture stays under the height limit: in a widget
    // 400 wide, 800 by 3000 becomes 400 by 1500. A null image leaves the sheet blank.
    m_sheetLabel->setPixmap(QPixmap::fromImage(image).scaled(width(), scale(kSheetMaximumHeight), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
}

void StickerPackageInfoContentWidget::updateTheme()
{
    const QColor color = ThemeHandler::instance()->getColor(kThemedButtonColor);
    m_downloadButton->setBackgroundColor(color);
    m_downloadButton->setColor(color);
}
