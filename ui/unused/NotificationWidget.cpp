/*
 * Builds a fixed-size card once and refills it for each notice, so a visible card changes its
 * content without moving. The layout runs from right to left: avatar at the right edge, heading
 * above body to its left. The rounded background comes from a style sheet and is painted by hand.
 */
#include "unused/NotificationWidget.h"

#include "kit/Fonts.h"
#include "kit/StyledBackground.h"
#include "media/AvatarViewer.h"
#include "unused/NotificationEntry.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The selector names the class, so the colour and the rounding apply to the card and not to its
// labels.
const char kStyle[] = "NotificationWidget{background-color:rgb(230,230,230,245); border-radius:20px;}";
const int kSpacing = 5;
const QSize kEdgeSpacer(10, 1);
const int kHeadingFontSize = 20;
const int kBodyFontSize = 18;
const int kHeadingMaximumWidth = 100;
const QColor kShadowColor(63, 63, 63, 180);
const qreal kShadowBlur = 1;
const QPointF kShadowOffset(5, 5);
// Without AlignAbsolute, Qt would mirror AlignRight in this right-to-left card and put the text on
// the left.
const Qt::Alignment kTextAlignment = Qt::AlignRight | Qt::AlignAbsolute;

QLabel *plainLabel(int fontSize, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Names and texts come from peers: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::getFont(fontSize, false));
    label->setAlignment(kTextAlignment);
    return label;
}

} // namespace

NotificationWidget::NotificationWidget(QWidget *parent)
    : QWidget(parent, Qt::SubWindow | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_avatar(new AvatarViewer(this))
    , m_heading(plainLabel(kHeadingFontSize, this))
    , m_body(plainLabel(kBodyFontSize, this))
{
    // Leaves the corners outside the 20 pixel rounding see-through instead of filled.
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(CardWidth, CardHeight);
    setStyleSheet(QString::fromLatin1(kStyle));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setColor(kShadowColor);
    shadow->setOffset(kShadowOffset);
    setGraphicsEffect(shadow);

    m_avatar->setFixedSize(AvatarSide, AvatarSide);
    // A longer heading is cut at this width; the body has no limit of its own beyond the card's.
    m_heading->setMaximumWidth(kHeadingMaximumWidth);
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_heading);
    texts->addWidget(m_body);
    auto *row = new QHBoxLayout(this);
    // The layout adds no margins, so the fixed spacers at both ends of the row make the side gaps.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->setAlignment(Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(kEdgeSpacer.width(), kEdgeSpacer.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
    row->addWidget(m_avatar);
    row->addLayout(texts);
    row->addSpacerItem(new QSpacerItem(kEdgeSpacer.width(), kEdgeSpacer.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// Sets every field anew, so nothing of the previous notice stays on the card.
void NotificationWidget::showEntry(const NotificationEntry &entry)
{
    m_avatar->setUserId(entry.senderId());
    m_avatar->setAvatarSize(QSize(AvatarSide, AvatarSide));
    m_avatar->setAvatarUrl(entry.avatarUrl());
    m_heading->setText(entry.heading());
    m_body->setText(entry.body());
}

void NotificationWidget::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass does not draw its style sheet background by itself.
    StyledBackground::draw(this);
}
