/*
 * Keeps one pixmap and draws it centred in the widget, shrinking it where needed. A new pixmap
 * asks for both a new layout and a repaint, since the size hint follows it.
 */
#include "kit/FittedPicture.h"

#include <QPainter>

FittedPicture::FittedPicture(QWidget *parent)
    : QWidget(parent)
{
}

void FittedPicture::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    updateGeometry();
    update();
}

void FittedPicture::clear()
{
    setPixmap(QPixmap());
}

QRect FittedPicture::pictureRect() const
{
    if (m_pixmap.isNull())
        return QRect();
    // Layout sizes are logical: 200x100 pixels at ratio 2 count as 100x50. In a 50x50 widget that
    // shrinks to 50x25, placed at (0, 12).
    QSize size = m_pixmap.size() / m_pixmap.devicePixelRatio();
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QSize FittedPicture::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(0, 0) : m_pixmap.size() / m_pixmap.devicePixelRatio();
}

QSize FittedPicture::minimumSizeHint() const
{
    // Any room will do: the picture shrinks into it whole.
    return QSize(0, 0);
}

void FittedPicture::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_pixmap);
}
