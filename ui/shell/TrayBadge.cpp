#include "shell/TrayBadge.h"

#include "kit/Fonts.h"
#include "kit/InterfaceResources.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

namespace TrayBadge {

namespace {

const QString kLogo = QStringLiteral(":/Images/Kelvani+logo.png");
// Two Extended Arabic-Indic nines and a plus sign.
const QString kOverflowText = QStringLiteral("\u06F9\u06F9+");
constexpr int kOverflowFrom = 100;
// Unscaled: the tray's icon has a fixed size.
constexpr int kFontPixels = 20;
constexpr int kTextPadding = 5;
constexpr int kNarrowestPill = 16;
constexpr int kPillRadiusY = 8;

} // namespace

QString text(int unread)
{
    if (unread >= kOverflowFrom)
        return kOverflowText;
    return unread == 0 ? QString() : QString::number(unread);
}

QPixmap draw(int unread, bool mute)
{
    InterfaceResources::ensureLoaded();
    const QIcon logo(kLogo);
    QPixmap pixmap = logo.pixmap(logo.actualSize(QSize(kIconSide, kIconSide)));
    const QString count = text(unread);
    if (count.isEmpty())
        return pixmap;

    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mute ? QColor(Qt::red) : QColor(Qt::darkGray));
    const QFont font = Fonts::getFont(kFontPixels, false);
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(count) + kTextPadding;
    if (width > pixmap.width()) {
        // Too wide for the icon: the pill runs past its edge and the count keeps its end.
        painter.drawRoundedRect(QRect(0, kPillTop, width, kPillHeight), width / 2, kPillRadiusY);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, kPillTop, kIconSide, kPillHeight), Qt::AlignCenter,
                         metrics.elidedText(count, Qt::ElideLeft, pixmap.width()));
        return pixmap;
    }
    int radiusX = width / 2;
    if (width < kNarrowestPill) {
        width = kNarrowestPill;
        radiusX = kPillRadiusY;
    }
    painter.drawRoundedRect(QRect(0, kPillTop, width, kPillHeight), radiusX, kPillRadiusY);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, kPillTop, width, kPillHeight), Qt::AlignCenter, count);
    return pixmap;
}

} // namespace TrayBadge
