/*
 * Draws one chosen contact as a pill and reports clicks on it by the contact's id. setContact
 * copies the name, id and avatar address out of the row without keeping the row, so a later change
 * of name shows only after another call. A left click on the pill and a click on the avatar, a
 * child widget with its own signal, both end in onClick.
 */
#include "profiles/SelectedContact.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "media/AvatarViewer.h"
#include "profiles/IContact.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const int kAvatarSize = 30;
const int kFontSize = 19;
// Before scaling, 120 less the avatar's 30 and twice 5 of margin leaves 80 for the name, just
// above kElideWidth (75).
const int kMaximumWidth = 120;
const int kCornerRadius = 15;
const int kShownCharacters = 9;
const int kElidedLength = 12;

} // namespace

SelectedContact::SelectedContact(QWidget *parent)
    : QWidget(parent)
    , m_avatar(new AvatarViewer(this))
    , m_name(new QLabel(this))
    , m_metrics(Fonts::getFont(scale(kFontSize), false))
{
    m_avatar->setAvatarSize(scale(QSize(kAvatarSize, kAvatarSize)));
    m_avatar->setConversationType(ConversationType::User);
    connect(m_avatar, &AvatarViewer::onClick, this, &SelectedContact::avatarClick);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_name->setFont(Fonts::getFont(scale(kFontSize), false));
    setFixedHeight(scale(kAvatarSize));
    setMaximumWidth(scale(kMaximumWidth));

    auto *nameBox = new QVBoxLayout;
    nameBox->setContentsMargins(scale(5), 0, scale(5), 0);
    nameBox->addWidget(m_name);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_avatar);
    layout->addLayout(nameBox);
    layout->addStretch();
}

void SelectedContact::setContact(IContact *row)
{
    QString name = row->name();
    // Nine characters are padded with dots to twelve, so a long name gets three dots; a wide name
    // of five characters gets seven.
    if (m_metrics.horizontalAdvance(name) >= scale(kElideWidth))
        name = name.left(kShownCharacters).leftJustified(kElidedLength, QLatin1Char('.'));
    m_name->setText(name);
    m_id = row->id();
    m_avatar->setUserId(m_id);
    m_avatar->setAvatarUrl(row->avatarUrl());
}

// Gives the text on the label, so an elided name comes back with its dots.
QString SelectedContact::name() const
{
    return m_name->text();
}

void SelectedContact::avatarClick()
{
    emit onClick(m_id);
}

void SelectedContact::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(0.3);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(rect(), scale(kCornerRadius), scale(kCornerRadius));
}

void SelectedContact::enterEvent(QEvent *event)
{
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void SelectedContact::leaveEvent(QEvent *event)
{
    setCursor(Qt::ArrowCursor);
    QWidget::leaveEvent(event);
}

void SelectedContact::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons go to the base handler, which ignores the event so that the parent can have
    // it.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    emit onClick(m_id);
}
