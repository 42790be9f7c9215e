/*
 * Shows one package and lets a single circle stand for install, cancel and remove. The circle's
 * value is the state that the other methods read: 0 is idle, a value in between is a running
 * download and the maximum is installed. Clicks leave as signals carrying the id of the package
 * shown, and the store's reports come back through the setters. setPackageInfo has to come first,
 * since the progress, installed and refused reports are compared with the package it stores.
 * m_downloadAsked bridges the time between a click on install and the first report about it.
 */
#include "stickershop/StickerPackageInfoContentWidget.h"

#include "bubbles/ProgressCircle.h"
#include "stickershop/StickerPackageInfoHeaderWidget.h"
#include "stickershop/StickerStoreLook.h"
#include "files/FileNamingPattern.h"
#include "files/StaticFile.h"
#include "kit/CustomScrollArea.h"
#include "kit/DialogManager.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Sent along with the question to the shared warning and compared in popUpresponse, to tell this
// class's answers from those to other questions.
const QString kApplicator = QStringLiteral("StickerPackageInfoContentWidget");
const QString kDiscColor = QStringLiteral("primary_color");
const QString kArcColor = QStringLiteral("secondary_color");
const QString kThemedButtonColor = QStringLiteral("sticker_market_download_icon_color");
constexpr int kPictureRequest = 1;
// The sheet takes the full width and any height up to this.
constexpr int kSheetMaximumHeight = 10000;
// The action row under the details: the circle and the words of what it does, from the
// language's starting edge.
constexpr int kActionRowSideRoom = 20;
constexpr int kActionRowRoom = 8;
constexpr int kActionTextPixels = 15;
// The refusal's line, under the action row: the warning colour of the style sheet.
const QString kRefusalNoteName = QStringLiteral("ErrorMess");
constexpr int kRefusalNotePixels = 18;
constexpr int kRefusalNoteSideRoom = 20;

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
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    LanguageManager::setLayoutDirection(this);

    m_header = new StickerPackageInfoHeaderWidget(this);
    m_scrollArea = new CustomScrollArea(this, true);
    // The sheet scrolls in whatever the details and the action row leave of the page, but never
    // in a band lower than the details themselves: a lower window scrolls the whole body.
    m_scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_scrollArea->setMinimumHeight(scale(StickerPackageInfoHeaderWidget::kBaseHeight));
    // Made without a parent because setWidget below hands it to the scroll area.
    m_sheetLabel = new QLabel;
    m_sheetLabel->setAlignment(Qt::AlignTop);
    m_scrollArea->setWidget(m_sheetLabel);
    // Needs the label to exist, as imageReady draws into it. On this first call m_sheetFile is
    // null, so the delete inside does nothing.
    renewSheetFile();

    m_refusalNote = new QLabel(this);
    StickerStoreLook::styleText(m_refusalNote, kRefusalNotePixels, StickerStoreLook::Ground::Card);
    m_refusalNote->setObjectName(kRefusalNoteName);
    m_refusalNote->setAlignment(Qt::AlignCenter);
    m_refusalNote->setWordWrap(true);
    m_refusalNote->setContentsMargins(scale(kRefusalNoteSideRoom), 0, scale(kRefusalNoteSideRoom), scale(kActionRowRoom));
    // A hidden widget takes no room in a layout, so the line adds height only once setRefused
    // shows it.
    m_refusalNote->hide();

    m_downloadButton = new ProgressCircle(this);
    m_downloadButton->setIconKind(ProgressCircle::Package);
    m_downloadButton->setFixedSize(scale(ProgressCircle::kBaseSide), scale(ProgressCircle::kBaseSide));
    const ThemeHandler *theme = ThemeHandler::instance();
    m_downloadButton->setBackgroundColor(theme->getColor(kDiscColor));
    m_downloadButton->setColor(theme->getColor(kArcColor));
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &StickerPackageInfoContentWidget::updateTheme);
    // The words say what the circle does; a click on them does it.
    m_actionButton = new QtMaterialFlatButton(QString(), QtMaterialRole::Primary, this);
    QFont font = m_actionButton->font();
    font.setPixelSize(scale(kActionTextPixels));
    m_actionButton->setFont(font);
    // The words only pass the click on, so the choice between install, cancel and remove is made
    // in one place, the circle.
    connect(m_actionButton, &QAbstractButton::clicked, m_downloadButton, &ProgressCircle::click);
    connect(m_downloadButton, &ProgressCircle::valueChanged, this, &StickerPackageInfoContentWidget::showActionText);
    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(scale(kActionRowSideRoom), scale(kActionRowRoom), scale(kActionRowSideRoom),
                                  scale(kActionRowRoom));
    actionRow->setSpacing(scale(kActionRowRoom));
    actionRow->addWidget(m_downloadButton);
    actionRow->addWidget(m_actionButton);
    actionRow->addStretch();

    m_layout->addWidget(m_header, 0, Qt::AlignTop);
    m_layout->addLayout(actionRow);
    m_layout->addWidget(m_refusalNote, 0);
    m_layout->addWidget(m_scrollArea, 1);
    // No value has changed yet, so the button would stay without words if this were left to the
    // valueChanged connection.
    showActionText();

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

void StickerPackageInfoContentWidget::clearSheet()
{
    m_sheetLabel->setPixmap(QPixmap());
    renewSheetFile();
}

void StickerPackageInfoContentWidget::setPackageInfo(const StickerPackageInfoAndInstallationData &data)
{
    // A package without a sheet must neither keep the picture of the one before nor receive a
    // picture still loading for it; clearSheet takes care of both.
    if (data.stickersThumbnail().isEmpty())
        clearSheet();
    else
        m_sheetFile->requestFile(data.stickersThumbnail(), kPictureRequest, FileNamingPattern::Stickers, true);
    // Details answered again for the package shown, after its download was asked for here but
    // before the store heard of it, still call it available: the running circle stays, or the
    // refusal that follows would find an idle button and its note would be lost.
    const bool askedForHere = m_downloadAsked && data.id() == m_package.id()
        && data.installationState() == StickerPackageInfoAndInstallationData::Available;
    // Details for another package, or a state other than Available, end the wait. If a download of
    // package A was asked for and details of B arrive, this becomes false and B is shown with its
    // own state and no refusal note.
    m_downloadAsked = askedForHere;
    // Replaced only after askedForHere is worked out: that test needs the package shown until now,
    // and after this line the ids would match every time.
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
    // Called even if the circle's value did not change above, as when the state was left alone for
    // a download asked for here.
    showActionText();
}

void StickerPackageInfoContentWidget::applyInstallationState(const StickerPackageInfoAndInstallationData &data)
{
    // Expects m_package to hold this data already, as setPackageInfo arranges: the progress and
    // installed calls below drop an id that differs from it, while the reset for Available
    // compares nothing.
    switch (data.installationState()) {
    case StickerPackageInfoAndInstallationData::Available:
        resetButton();
        break;
    case StickerPackageInfoAndInstallationData::OnItsWay:
        setDownloadProgress(data.id(), data.downloaded(), data.total());
        break;
    case StickerPackageInfoAndInstallationData::Installed:
        setInstalled(data.id());
        break;
    // A state not listed here leaves the circle and its words as they were.
    default:
        break;
    }
}

void StickerPackageInfoContentWidget::setDownloadProgress(const QString &packageId, qint64 received, qint64 total)
{
    // Without a positive total there is no share to show, so the report is dropped and the circle
    // keeps its value. Otherwise the result is held between 1 and 98: a running value of 0 is
    // shown as 1, and one of 100 as 98.
    if (packageId != m_package.id() || total <= 0)
        return;
    // The store has answered the click, so details arriving later may set the circle again.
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
    // The full value is what marks the package as installed for showActionText and setRefused; a
    // running download is held below it.
    m_downloadButton->setValue(m_downloadButton->maximum());
}

void StickerPackageInfoContentWidget::resetButton()
{
    m_downloadButton->instantResetValue();
    // Called directly, so the words are right whether or not the reset reports a changed value.
    showActionText();
}

void StickerPackageInfoContentWidget::showActionText()
{
    const int value = m_downloadButton->value();
    // The full circle is tested first, because its value is also above 0 and would otherwise read
    // as a running download. A value of 0 offers install, 40 offers cancel and the maximum offers
    // remove.
    if (value >= m_downloadButton->maximum())
        m_actionButton->setText(tr("_removePackage"));
    else if (value > 0)
        m_actionButton->setText(tr("_cancelPackageDownload"));
    else
        m_actionButton->setText(tr("_installPackage"));
}

void StickerPackageInfoContentWidget::setRefused(const QString &packageId)
{
    // Only a running circle can be refused. An idle one has nothing to give up, so a second
    // refusal in a row changes nothing, and a full one belongs to an installed package.
    const int value = m_downloadButton->value();
    if (packageId != m_package.id() || value <= 0 || value >= m_downloadButton->maximum())
        return;
    // The request is settled; the next details for this package are applied in full again, which
    // also takes the note away.
    m_downloadAsked = false;
    resetButton();
    m_refusalNote->setText(tr("_stickerPackageNotInstalled"));
    m_refusalNote->show();
}

void StickerPackageInfoContentWidget::startDownload()
{
    m_refusalNote->hide();
    // Set before the emit: a receiver may report back at once and clear the flag, and setting it
    // afterwards would leave the widget waiting for an answer it already had.
    m_downloadAsked = true;
    emit download(m_package.id());
}

void StickerPackageInfoContentWidget::cancelDownload()
{
    // After a cancel no answer is awaited, so details that call the package available may set the
    // circle to idle.
    m_downloadAsked = false;
    emit cancel(m_package.id());
}

void StickerPackageInfoContentWidget::openClicked()
{
    // The circle's open signal belongs to its finished state, which here means an installed
    // package, so the click leads to the removal question.
    confirmUninstall();
}

void StickerPackageInfoContentWidget::confirmUninstall()
{
    // The layer is built for the first question and reused afterwards; until then dialogManager()
    // returns null.
    if (!m_dialogManager) {
        m_dialogManager = new DialogManager(this);
        m_dialogManager->hide();
    }
    // The warning is shared, so this widget listens only from its question to the next answer.
    // Qt::UniqueConnection matters when the question is put twice before an answer: a second
    // connection would make one Yes emit uninstall twice.
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this, &StickerPackageInfoContentWidget::popUpresponse,
            Qt::UniqueConnection);
    PopUpWarning::showWarning(tr("_areYouSure"), kApplicator, false, PopUpWarning::NoYesButtons);
    m_dialogManager->showDialog(PopUpWarning::instance());
}

void StickerPackageInfoContentWidget::popUpresponse(PopUpWarning::response response, QString applicator)
{
    // An answer to another class's question removes nothing. On Yes the circle goes idle at once,
    // without waiting for the store to report the removal.
    if (applicator == kApplicator && response == PopUpWarning::Yes) {
        resetButton();
        emit uninstall(m_package.id());
    }
    // Done after a No as well as a Yes; the next confirmUninstall connects again.
    disconnect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, this,
               &StickerPackageInfoContentWidget::popUpresponse);
}

void StickerPackageInfoContentWidget::imageReady(QImage image)
{
    // The width decides the size, since the height limit is far larger than a usual sheet: in a
    // widget 400 wide, an image of 800 by 1600 becomes 400 by 800 and scrolls.
    m_sheetLabel->setPixmap(QPixmap::fromImage(image).scaled(width(), scale(kSheetMaximumHeight), Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation));
}

void StickerPackageInfoContentWidget::updateTheme()
{
    const QColor color = ThemeHandler::instance()->getColor(kThemedButtonColor);
    m_downloadButton->setBackgroundColor(color);
    m_downloadButton->setColor(color);
}
