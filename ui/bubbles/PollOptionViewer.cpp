/*
 * Draws one row of a poll's results: child widgets show the option's text and its voter count,
 * while paintEvent draws the track, the bar and the percentage. A state machine driven by the
 * row's Show and Hide events supplies one growing number, from which both the bar's length and the
 * percentage shown are derived. showEvent measures the track from the count label's place, and
 * paintEvent relies on those measures. Everything is laid out from the left in English and
 * mirrored in any other language.
 */
#include "bubbles/PollOptionViewer.h"

#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialHoverStateMachine.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

namespace {

const char kTextObjectName[] = "PrimaryColoredText";
const char kTrackShadowColor[] = "spacer_shadow_color";
const char kTrackColor[] = "spacer_view_color";
const char kBarColor[] = "primary_color";
const char kLabelColor[] = "text_secondary_color";
const int kGrowthDuration = 300;
// The growth runs to 1.5; the bar stays away for its first third and spans the rest.
const double kFullProgress = 1.5;
const double kBarStart = 0.5;
const int kBarHeight = 10;
const int kTrackInset = 10;
const int kTextMaxWidth = 300;
const int kLabelFont = 21;
const int kRowGap = 8;

bool isEnglish()
{
    // Any other language takes the right-to-left branch.
    return LanguageManager::instance()->language() == LanguageManager::English;
}

} // namespace

PollOptionViewer::PollOptionViewer(const QString &text, int percent, int votes, QWidget *parent)
    : QWidget(parent)
    , m_optionText(text)
    , m_percent(qBound(0, percent, 100))
    , m_votes(votes)
    , m_barHeight(scale(kBarHeight))
{
    LanguageManager::setLayoutDirection(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // NoTrigger leaves the Show and Hide transitions added below as what drives the growth.
    m_growth = new QtMaterialHoverStateMachine(this, QtMaterialHoverStateMachine::NoTrigger, kGrowthDuration);
    // The overlay opacity serves here as a plain progress number, which is why it may go above 1.
    m_growth->setMaxOverlayOpacity(kFullProgress);
    m_growth->addEnterTransition(this, QEvent::Show);
    m_growth->addLeaveTransition(this, QEvent::Hide);
    m_growth->setupProperties();
    m_growth->start();
    // The machine enters its first state from the event loop; the row is shown before that
    // turns, and a Show the machine misses would leave the bar empty.
    QCoreApplication::sendPostedEvents(m_growth, QEvent::MetaCall);

    m_textArea = new FlatTextArea(this, true);
    m_textArea->setObjectName(QLatin1String(kTextObjectName));
    m_textArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_textArea->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textArea->document()->setDefaultFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    // Mouse events pass through the text to the widget behind it.
    m_textArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textArea->setMaximumWidth(scale(kTextMaxWidth));
    // The text comes from the poll's creator: plain text, never markup.
    m_textArea->setText(m_optionText);
    // The hint depends on the font, the width limit and the text, so this has to follow all three.
    m_textArea->setMaximumHeight(m_textArea->sizeHint().height());
    // AlignAbsolute keeps left and right literal; without it a right-to-left layout would swap
    // them.
    m_textArea->setAlignment((isEnglish() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);

    m_countLabel = new QLabel(this);
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    m_countLabel->setObjectName(QLatin1String(kTextObjectName));
    m_countLabel->setText(countText());

    auto *countRow = new QHBoxLayout;
    countRow->setContentsMargins(0, 0, 0, 0);
    countRow->setSpacing(0);
    // The stretch pushes the count to the row's far end: right in English, left in a mirrored
    // layout. placeTrack counts on this.
    countRow->addStretch();
    countRow->addWidget(m_countLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_textArea);
    layout->addLayout(countRow);
    layout->addSpacing(labelRoom());
    layout->addStretch();
}

QSize PollOptionViewer::sizeHint() const
{
    // Adds up the same three parts the constructor stacks: text, count line and label room. A part
    // added to the layout has to be added here too, or an owner that limits the row to this height
    // cuts it off.
    return {width(), m_textArea->sizeHint().height() + m_countLabel->sizeHint().height() + labelRoom()};
}

int PollOptionViewer::labelRoom()
{
    // The share's label hangs below the bar, past the count's line: the row keeps a line of
    // its font for it, or the label would be cut off.
    return qMax(scale(kRowGap), QFontMetrics(Fonts::getFont(scale(kLabelFont), false)).height());
}

QString PollOptionViewer::countText() const
{
    // The count is also passed to tr, which picks the plural form by it.
    return QString::number(m_votes) + tr("_Person", nullptr, m_votes);
}

double PollOptionViewer::progress() const
{
    return m_growth->overlayOpacity();
}

int PollOptionViewer::barLength() const
{
    if (progress() <= kBarStart)
        return 0;
    // At scale 1, with 50 percent and a track of 300, the full progress of 1.5 gives 1.0 * 0.5 *
    // 290 = 145 pixels; at progress 1.0 it is half that, cut to 72.
    return int((progress() - kBarStart) * (m_percent / 100.0) * (m_trackLength - scale(kTrackInset)));
}

QString PollOptionViewer::percentText() const
{
    // Counts in step with the bar: 45 percent reads 22 at progress 1.0 and 45 at 1.5.
    const int shown = progress() > kBarStart ? int(m_percent * (progress() - kBarStart)) : 0;
    // The sign follows the number in both languages: "45%", "۴۵٪".
    return QString::number(shown) + tr("_PercentageSigne");
}

void PollOptionViewer::showEvent(QShowEvent *event)
{
    // The track is measured at each show, since it depends on the row's width and on the count
    // label's place.
    placeTrack();
    QWidget::showEvent(event);
}

void PollOptionViewer::placeTrack()
{
    const QRect label = m_countLabel->geometry();
    const int labelWidth = label.width();
    const int inset = scale(kTrackInset);
    // The track gets the width that the count label leaves free.
    m_trackLength = width() - labelWidth;
    // Centres the bar on the count's line: a label at y 40, 20 high, puts a bar 10 high at 45.
    const int top = label.y() + (label.height() - m_barHeight) / 2;
    const int y = top + m_barHeight / 2;
    if (isEnglish()) {
        // Only the left edge, top and bottom of this rectangle are used for painting; the length
        // comes from barLength. Both corners are inclusive, hence the -1.
        m_barRect = QRect(QPoint(0, top), QPoint(-1, top + m_barHeight - 1));
        m_shadowLine = QLine(inset, y, m_trackLength - inset - 1, y);
        // One pixel below the shadow line, so the two together form the track.
        m_viewLine = QLine(inset, y + 1, m_trackLength - inset - 1, y + 1);
    } else {
        m_barRect = QRect(QPoint(labelWidth, top), QPoint(labelWidth - 1 + m_trackLength, top + m_barHeight - 1));
        // labelWidth + m_trackLength is the row's width, so this line ends at the last pixel on
        // the right, where the mirrored bar begins.
        m_shadowLine = QLine(labelWidth + inset, y, labelWidth - 1 + m_trackLength, y);
        m_viewLine = QLine(labelWidth + inset, y + 1, labelWidth + m_trackLength - 1, y + 1);
    }
}

void PollOptionViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::transparent);

    const int length = barLength();
    // In English the bar grows rightwards from its left edge. Otherwise it is held at the row's
    // right edge, and x moves left as the length grows.
    const int x = isEnglish() ? m_barRect.left() : width() - length;
    const ThemeHandler *theme = ThemeHandler::instance();
    painter.setPen(theme->getColor(QLatin1String(kTrackShadowColor)));
    painter.drawLine(m_shadowLine);
    painter.setPen(theme->getColor(QLatin1String(kTrackColor)));
    painter.drawLine(m_viewLine);
    // With no length there is no bar, but the track and the percentage are still drawn.
    if (length > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme->getColor(QLatin1String(kBarColor)));
        painter.drawRoundedRect(QRect(x, m_barRect.top(), length, m_barHeight), m_barHeight / 2, m_barHeight / 2);
    }

    painter.setFont(Fonts::getFont(scale(kLabelFont), false));
    painter.setPen(theme->getColor(QLatin1String(kLabelColor)));
    // bottom() is the last row inside the bar, so one more is the first row below it.
    const int baseline = m_barRect.bottom() + 1;
    // The percentage travels with the bar's moving end. In English at scale 1, a length of 145
    // starts the text at x 120, its baseline 13 below the bar; mirrored, the text starts at the
    // bar's left end.
    if (isEnglish())
        painter.drawText(QPoint(x + length - scale(25), baseline + scale(13)), percentText());
    else
        painter.drawText(QPoint(x, baseline + scale(11)), percentText());
}
