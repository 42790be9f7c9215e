/*
 * Shows pictures in centred rows inside a scroll area, with a close button below and a loading
 * text over the middle. addImage fills the last row or opens another, hides the loading text once
 * enough has arrived and lets fitRows widen the popup if a row needs it. The loading label is in
 * no layout, so each resize and each change of its text has to centre it again.
 */
#include "appearance/PhotoGalleryWidget.h"

#include "kit/CustomScrollArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRole.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kItemName[] = "PhotoGalleryItem";
const char kLoadingStyle[] = "PrimaryColoredText";
constexpr int kCornerRadius = 10;
// Unscaled, as the gallery has always been laid out.
constexpr int kSpacing = 10;
constexpr int kSpacerHeight = 10;
constexpr int kCloseGap = 10;
constexpr int kLoadingPixels = 16;
constexpr int kButtonSideMargin = 10;
constexpr int kButtonTopMargin = 5;

// Each spacer expands equally, so the spare width of a row is divided evenly before, between and
// after its pictures.
QSpacerItem *evenSpacer()
{
    return new QSpacerItem(0, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

PhotoGalleryWidget::PhotoGalleryWidget(QWidget *parent)
    : AbstractPopUp(parent)
    , m_mainLayout(new QVBoxLayout(this))
    , m_header(new QHBoxLayout)
    , m_scrollArea(new CustomScrollArea(this, true))
    , m_gridLayout(new QVBoxLayout)
    , m_grid(new QWidget(this))
    , m_closeButton(new QtMaterialFlatButton(QString(), QtMaterialRole::Primary, this))
    , m_buttonLine(new QHBoxLayout)
    , m_loadingLabel(new QLabel(this))
{
    m_mainLayout->setSpacing(kSpacing);
    m_mainLayout->setContentsMargins(0, kSpacing, 0, kSpacing);
    m_mainLayout->addLayout(m_header);

    QPalette transparent = m_grid->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    m_grid->setPalette(transparent);
    m_gridLayout->setAlignment(Qt::AlignTop);
    m_grid->setLayout(m_gridLayout);
    m_scrollArea->setWidget(m_grid);
    m_mainLayout->addWidget(m_scrollArea, 1);

    m_closeButton->setOverlayStyle(QtMaterialFlatButton::TintedOverlay);
    m_closeButton->setContentsMargins(scale(kButtonSideMargin), scale(kButtonTopMargin), scale(kButtonSideMargin),
                                      scale(kButtonTopMargin));
    connect(m_closeButton, &QAbstractButton::clicked, this, &PhotoGalleryWidget::closePressed);
    m_buttonLine->addStretch(1);
    m_buttonLine->addWidget(m_closeButton);
    m_buttonLine->addSpacing(scale(kCloseGap));
    m_mainLayout->addLayout(m_buttonLine);

    m_loadingLabel->setWordWrap(true);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_loadingLabel->setObjectName(QLatin1String(kLoadingStyle));
    // Needs the close button and the loading label, which get their texts and fonts here for the
    // first time.
    retranslate();
}

void PhotoGalleryWidget::retranslate()
{
    m_closeButton->setText(tr("_Close"));
    m_closeButton->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_loadingLabel->setText(tr("_LoadingBackgroundPhotos"));
    QFont loadingFont = Fonts::getFont(scale(kLoadingPixels), false);
    loadingFont.setBold(true);
    m_loadingLabel->setFont(loadingFont);
    centreLoadingLabel();
}

void PhotoGalleryWidget::addImage(QWidget *item)
{
    item->setObjectName(QLatin1String(kItemName));
    // A row starts with one spacer and each picture adds two items, so its count goes 1, 3, 5, 7.
    // At 7 it is full and the fourth picture opens a new row.
    if (m_rows.isEmpty() || m_rows.last()->count() >= m_rowCapacity) {
        auto *row = new QHBoxLayout;
        row->setAlignment(Qt::AlignCenter);
        row->setContentsMargins(0, 0, 0, 0);
        row->addSpacerItem(evenSpacer());
        m_gridLayout->addLayout(row);
        m_rows.append(row);
    }
    QHBoxLayout *row = m_rows.last();
    row->addWidget(item);
    row->addSpacerItem(evenSpacer());
    item->show();
    // With the threshold at 3, the first picture (count 3) keeps the loading text and the second
    // (count 5) hides it.
    if (row->count() > m_loadingThreshold)
        m_loadingLabel->hide();
    fitRows();
}

void PhotoGalleryWidget::fitRows()
{
    // The gallery's share of a narrow screen may be less than a row of pictures: it widens
    // to the row, or the pictures on the row's far side would be cut with nothing to scroll.
    const int frame = 2 * m_scrollArea->frameWidth();
    const QMargins margins = m_mainLayout->contentsMargins();
    const int row = m_grid->minimumSizeHint().width() + frame + margins.left() + margins.right();
    // The popup is only ever widened here. As the width becomes fixed, later pictures of the same
    // size find it wide enough and change nothing.
    if (row > width())
        setFixedWidth(row);
}

QWidget *PhotoGalleryWidget::viewport() const
{
    return m_scrollArea->viewport();
}

void PhotoGalleryWidget::closePressed()
{
    hide();
}

void PhotoGalleryWidget::paintEvent(QPaintEvent *)
{
    paintCard(kCornerRadius);
}

void PhotoGalleryWidget::resizeEvent(QResizeEvent *event)
{
    AbstractPopUp::resizeEvent(event);
    centreLoadingLabel();
}

void PhotoGalleryWidget::changeEvent(QEvent *event)
{
    // A new text or font changes the label's size, so retranslate also centres it again.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    AbstractPopUp::changeEvent(event);
}

void PhotoGalleryWidget::centreLoadingLabel()
{
    // The label takes the size of its text first, because the position below is worked out from
    // that size. The division halves what is left: 300 wide with a label of 100 puts it at 100.
    m_loadingLabel->adjustSize();
    m_loadingLabel->move((width() - m_loadingLabel->width()) / 2, (height() - m_loadingLabel->height()) / 2);
}
