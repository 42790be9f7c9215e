/*
 * Paints a horizontal band in the theme's view colour with a shadow that is solid in the middle
 * and fades out towards the top and bottom edges. Colours are fetched on each paint, so a repaint
 * picks up a changed theme.
 */
#include "kit/GraphicalSpacerWidget.h"

#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"

#include <QLinearGradient>
#include <QPainter>

namespace {
const char kViewColor[] = "spacer_view_color";
const char kShadowColor[] = "spacer_shadow_color";
constexpr int kHeight = 10;
} // namespace

GraphicalSpacerWidget::GraphicalSpacerWidget(QWidget *parent)
    : GraphicalSpacerWidget(scale(kHeight), parent)
{
}

GraphicalSpacerWidget::GraphicalSpacerWidget(int height, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GraphicalSpacerWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    const ThemeHandler *theme = ThemeHandler::instance();
    const QColor shadow = theme->getColor(QLatin1String(kShadowColor));
    const int w = width();
    const int h = height();
    // The height rounded down to even: at 11 the shadow covers 10 rows and the last one keeps the
    // plain view colour.
    const int t = 2 * (h / 2);
    QPainter painter(this);
    painter.fillRect(rect(), theme->getColor(QLatin1String(kViewColor)));
    // Runs upwards. At a height of 10 it fades from y = 2 to 0, and the rows from 2 to 5 stay
    // solid, since a gradient extends its end colour by default.
    QLinearGradient upper(0, h / 4, 0, 0);
    upper.setColorAt(0, shadow);
    upper.setColorAt(1, Qt::transparent);
    painter.fillRect(QRect(0, 0, w, h / 2), upper);
    QLinearGradient lower(0, t - h / 4, 0, t);
    lower.setColorAt(0, shadow);
    lower.setColorAt(1, Qt::transparent);
    painter.fillRect(QRect(0, h / 2, w, t - h / 2), lower);
}
