#include "conversations/UnreadCountWidget.h"

#include "kit/Fonts.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
const char kFillColor[] = "primary_color";
const char kMutedFillColor[] = "gray_color";
const char kTextColor[] = "secondary_color";
const int kFontSize = 20;
const int kMargin = 3;

QFont badgeFont()
{
    return Fonts::getFont(scale(kFontSize), false);
}
} // namespace

UnreadCountWidget::UnreadCountWidget(QWidget *parent)
    : QWidget(parent)
    , m_margin(scale(kMargin))
{
}

void UnreadCountWidget::setCount(int count)
{
    m_count = count;
    setFixedSize(sizeHint());
    update();
}

void UnreadCountWidget::setMuted(bool muted)
{
    m_muted = muted;
}

QSize UnreadCountWidget::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    const int textWidth = metrics.horizontalAdvance(QString::number(m_count));
    return QSize(qMax(metrics.height(), textWidth + 2 * m_margin), metrics.height());
}

void UnreadCountWidget::paintEvent(QPaintEvent *)
{
    if (m_count == 0)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    const ThemeHandler *theme = ThemeHandler::instance();
    painter.setBrush(theme->getColor(QLatin1String(m_muted ? kMutedFillColor : kFillColor)));
    // Both radii come out as half the height once the path clamps them, so the ends are
    // half circles whatever the width.
    QPainterPath pill;
    pill.addRoundedRect(QRectF(0, 0, width(), height()), height() / 2, width() / 2, Qt::AbsoluteSize);
    painter.drawPath(pill);

    painter.setFont(badgeFont());
    painter.setPen(theme->getColor(QLatin1String(kTextColor)));
    painter.drawText(QRect(m_margin, 0, width() - 1 - 2 * m_margin, height()), Qt::AlignCenter,
                     QString::number(m_count));
}
