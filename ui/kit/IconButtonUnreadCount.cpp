/*
 * Draws status marks over a material icon button. The setters for count, selection and dot store
 * their value and ask for a repaint; paintEvent lets the base draw the icon, then adds either the
 * dot or the underline with the badge, as m_hideBadge says. The same flag decides in sizeHint
 * whether room for the badge is added, so the painted geometry and the size hint must change
 * together.
 */
#include "kit/IconButtonUnreadCount.h"

#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"

#include <QPainter>

namespace {

const char kSelectedColor[] = "primary_color";
const char kUnselectedColor[] = "gray_color";
const char kRingColor[] = "side_background_color";
const char kDotColor[] = "update_color";
const int kMaxShownCount = 99;
const char kOverflowText[] = "99+";
// Width before interface scaling, used both for the underline's height and for the pen of the
// badge's ring.
const int kMarkWidth = 2;
// The badge sits at this fraction of the icon's width.
const double kBadgeOffset = 0.8;

QColor themeColor(const char *name)
{
    return ThemeHandler::instance()->getColor(QLatin1String(name));
}

} // namespace

IconButtonUnreadCount::IconButtonUnreadCount(QWidget *parent)
    : QtMaterialIconButton(QString(), parent)
{
    setRole(QtMaterialRole::Primary);
    resetBadgeState();
}

IconButtonUnreadCount::IconButtonUnreadCount(const QSize &iconSize, const QString &iconPath, QWidget *parent)
    : QtMaterialIconButton(iconPath, parent)
{
    setRole(QtMaterialRole::Primary);
    setIconSize(iconSize);
    resetBadgeState();
}

void IconButtonUnreadCount::resetBadgeState()
{
    m_hideBadge = false;
    m_unreadCount = 0;
    m_selected = false;
    m_showUpdateDot = false;
}

void IconButtonUnreadCount::setUnreadCount(int count)
{
    m_unreadCount = count;
    update();
}

void IconButtonUnreadCount::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void IconButtonUnreadCount::setShowUpdateDot(bool show)
{
    m_showUpdateDot = show;
    update();
}

void IconButtonUnreadCount::setHideBadge(bool hide)
{
    m_hideBadge = hide;
}

QString IconButtonUnreadCount::badgeText(int count)
{
    // 99 gives "99" and 100 gives "99+".
    return count > kMaxShownCount ? QLatin1String(kOverflowText) : QString::number(count);
}

QSize IconButtonUnreadCount::sizeHint() const
{
    const QSize icon = iconSize();
    if (m_hideBadge)
        return icon;
    // Two thirds of the icon are added, one third for each side of a centred icon, which is the
    // badge's radius. A 24 by 24 icon asks for 40 by 40.
    return icon + QSize(2 * icon.width() / 3, 2 * icon.height() / 3);
}

QSize IconButtonUnreadCount::minimumSizeHint() const
{
    return sizeHint();
}

void IconButtonUnreadCount::paintEvent(QPaintEvent *event)
{
    // The base paints first, so the marks lie over the icon.
    QtMaterialIconButton::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setOpacity(1);
    const QSize icon = iconSize();
    if (m_hideBadge)
        paintUpdateDot(painter, icon);
    else
        paintTabMarks(painter, icon);
}

QSize IconButtonUnreadCount::logicalIconSize() const
{
    // Measured on the pixmap itself, so the marks follow the drawn picture. With a ratio of 2, a
    // pixmap 48 pixels wide counts as 24.
    const QPixmap pixmap = scaledIcon().pixmap(iconSize());
    const qreal ratio = pixmap.devicePixelRatio();
    return QSize(int(pixmap.width() / ratio), int(pixmap.height() / ratio));
}

void IconButtonUnreadCount::paintUpdateDot(QPainter &painter, const QSize &icon)
{
    if (!m_showUpdateDot)
        return;
    const QSize pixmap = logicalIconSize();
    // The centre lies a quarter of the icon in from its top left corner and the radius is a
    // quarter too. For a 24 pixel icon filling the button, the dot spans 0 to 12 both ways.
    const QPointF centre((width() - pixmap.width()) / 2 + icon.width() / 4,
                         (height() - pixmap.height()) / 2 + icon.width() / 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColor(kDotColor));
    painter.drawEllipse(centre, icon.width() / 4, icon.height() / 4);
}

void IconButtonUnreadCount::paintTabMarks(QPainter &painter, const QSize &icon)
{
    const QColor mark = themeColor(m_selected ? kSelectedColor : kUnselectedColor);
    const int markWidth = scale(kMarkWidth);
    painter.fillRect(QRect(0, height() - markWidth, width(), markWidth), mark);
    if (m_unreadCount == 0)
        return;

    const QSize pixmap = logicalIconSize();
    // With a 24 pixel icon in a 40 pixel button this is 8 + 19.2 = 27.2. The centre becomes (27,
    // 8) and the radius 8, so the badge just touches the top edge.
    const double badgeX = (width() - pixmap.width()) / 2 + kBadgeOffset * pixmap.width();
    const QPointF centre(int(badgeX), (height() - pixmap.height()) / 2);
    const double radiusX = icon.width() / 3;
    const double radiusY = icon.height() / 3;
    const QColor ring = themeColor(kRingColor);
    // The ring in the panel's colour parts the badge from the icon below it.
    painter.setPen(QPen(ring, markWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radiusX, radiusY);
    // The fill covers the inner half of the ring's stroke, and the outer half stays visible.
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(centre, radiusX, radiusY);

    // The badge's diameter serves as font size and as text box, 16 for a 24 pixel icon. The three
    // characters of the overflow text get a font 2 smaller to fit.
    const int side = 2 * icon.width() / 3;
    const bool overflow = m_unreadCount > kMaxShownCount;
    painter.setPen(ring);
    painter.setFont(Fonts::getFont(overflow ? side - 2 : side, false));
    // The box starts at y 0, where the badge's top lies at the size hint's height. In the example
    // above it runs from x 19 to 35, as the badge does.
    const QRect square(int(badgeX - icon.width() / 3), 0, side, side);
    painter.drawText(square, Qt::AlignCenter, badgeText(m_unreadCount));
}
