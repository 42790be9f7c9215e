/*
 * Gives subclasses a styled background and a hook that runs on each resize, where they position
 * children in left-to-right coordinates and have them mirrored when needed.
 */
#include "unused/PrototypeWidget.h"

#include "kit/StyledBackground.h"

#include <QPainter>
#include <QStyle>

namespace {

const QColor kSampleAvatarColor(0x52, 0x7e, 0xa5);

} // namespace

PrototypeWidget::PrototypeWidget(QWidget *parent)
    : QWidget(parent)
{
}

void PrototypeWidget::place(QWidget *child, const QRect &leftToRight) const
{
    // In a widget 300 wide, a child at x 10 with width 60 lands at x 230 when mirrored.
    child->setGeometry(QStyle::visualRect(layoutDirection(), rect(), leftToRight));
}

QPixmap PrototypeWidget::sampleAvatar(int side)
{
    QPixmap picture(side, side);
    // A new pixmap's content is undefined, so the corners around the circle need clearing.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kSampleAvatarColor);
    painter.drawEllipse(picture.rect());
    return picture;
}

void PrototypeWidget::paintEvent(QPaintEvent *)
{
    StyledBackground::draw(this);
}

void PrototypeWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}
