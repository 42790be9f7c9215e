#include "shell/TrayBadge.h"

#include "kit/Fonts.h"
#include "kit/InterfaceResources.h"

#include <QFontMetrics>
#include <QIcon>
#include <QIconEngine>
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

// The logo fitted into the tray's side, read once: an icon made from the file at every badge
// put a new copy of the logo into the process's pixmap cache each time. Kept for the process's
// life, as a pixmap must not outlive the application object.
const QPixmap &logoPixmap()
{
    static const QPixmap *const logo = [] {
        InterfaceResources::ensureLoaded();
        const QIcon file(kLogo);
        return new QPixmap(file.pixmap(file.actualSize(QSize(kIconSide, kIconSide))).copy());
    }();
    return *logo;
}

// Gives out the badge it holds as it is, or scaled down to a smaller size asked for. Qt's own
// engine for a picture keeps every pixmap it gives out in the process's pixmap cache, where
// each badge of a session stayed, long after the tray had let its icon go.
class BadgeEngine : public QIconEngine
{
public:
    explicit BadgeEngine(const QPixmap &badge) : m_badge(badge) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (size.width() >= m_badge.width() && size.height() >= m_badge.height())
            return m_badge;
        return m_badge.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return m_badge.size().boundedTo(size);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) const override { return {m_badge.size()}; }
    QIconEngine *clone() const override { return new BadgeEngine(m_badge); }

private:
    const QPixmap m_badge;
};

} // namespace

QString text(int unread)
{
    if (unread >= kOverflowFrom)
        return kOverflowText;
    return unread == 0 ? QString() : QString::number(unread);
}

QPixmap draw(int unread, bool mute)
{
    QPixmap pixmap = logoPixmap();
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

QIcon icon(int unread, bool mute)
{
    return QIcon(new BadgeEngine(draw(unread, mute)));
}

} // namespace TrayBadge
