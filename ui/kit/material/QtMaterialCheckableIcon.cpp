#include "kit/material/QtMaterialCheckableIcon.h"

#include "kit/material/QtMaterialCheckable.h"

#include <QPainter>

namespace {

// The size a picture is drawn at when the requested one cannot be had from its source.
const int kFallbackSize = 24;

} // namespace

QtMaterialCheckableIcon::QtMaterialCheckableIcon(const QIcon &icon, QtMaterialCheckable *parent)
    : QWidget(parent)
    , m_checkable(parent)
    , m_icon(icon)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtMaterialCheckableIcon::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void QtMaterialCheckableIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void QtMaterialCheckableIcon::setIconSize(double size)
{
    m_iconSize = size;
    update();
}

void QtMaterialCheckableIcon::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

QSize QtMaterialCheckableIcon::sizeHint() const
{
    return QSize(int(m_iconSize), int(m_iconSize));
}

void QtMaterialCheckableIcon::paintEvent(QPaintEvent *)
{
    const double s = m_iconSize;
    // A picture is never enlarged beyond its source, and a fractional size never matches
    // it: those draw the fallback size scaled up by the painter.
    const QPixmap requested = m_icon.pixmap(int(s), int(s));
    if (requested.isNull())
        return;
    const double requestedWidth = requested.width() / requested.devicePixelRatioF();
    const int drawn = requestedWidth == s ? int(s) : kFallbackSize;
    QPixmap pixmap = m_icon.pixmap(drawn, drawn);
    if (pixmap.isNull())
        return;
    {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), m_color);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_opacity);
    const double margin = (height() - s) * 0.5;
    if (m_checkable->labelPosition() == 1)
        painter.translate(margin, margin);
    else
        painter.translate(width() + margin - m_checkable->iconSize(), margin);
    const double zoom = s / drawn;
    painter.scale(zoom, zoom);
    painter.drawPixmap(0, 0, pixmap);
}
