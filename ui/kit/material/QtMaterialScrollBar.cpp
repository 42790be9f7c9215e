#include "kit/material/QtMaterialScrollBar.h"

#include "kit/material/QtMaterialScrollBarStateMachine.h"
#include "kit/material/QtMaterialScrollBar_p.h"
#include "kit/material/QtMaterialStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const char kBackgroundKey[] = "lightgray";
const char kSliderKey[] = "gray";
constexpr int kGrooveAlpha = 25;
constexpr int kHandleAlpha = 85;

// The custom colour while the theme colours are off and one is set, else the theme's.
QColor customOrTheme(bool useThemeColors, const QColor &custom, const char *key)
{
    if (!useThemeColors && custom.isValid())
        return custom;
    return QtMaterialStyle::instance().themeColor(QLatin1String(key));
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

QtMaterialScrollBarPrivate::QtMaterialScrollBarPrivate(QtMaterialScrollBar *q)
    : q_ptr(q)
{
}

QtMaterialScrollBar::QtMaterialScrollBar(QWidget *parent)
    : QScrollBar(parent)
    , d_ptr(new QtMaterialScrollBarPrivate(this))
{
    Q_D(QtMaterialScrollBar);
    d->stateMachine = new QtMaterialScrollBarStateMachine(this);
    setStyleSheet(QStringLiteral("border-style: transparent;"));
    d->stateMachine->start();
}

QtMaterialScrollBar::~QtMaterialScrollBar() = default;

QSize QtMaterialScrollBar::sizeHint() const
{
    const int width = int(d_func()->barWidth);
    return orientation() == Qt::Horizontal ? QSize(1, width) : QSize(width, 1);
}

void QtMaterialScrollBar::setUseThemeColors(bool value)
{
    Q_D(QtMaterialScrollBar);
    if (d->useThemeColors == value)
        return;
    d->useThemeColors = value;
    update();
}

bool QtMaterialScrollBar::useThemeColors() const
{
    return d_func()->useThemeColors;
}

void QtMaterialScrollBar::setCanvasColor(const QColor &color)
{
    Q_D(QtMaterialScrollBar);
    d->canvasColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialScrollBar::canvasColor() const
{
    Q_D(const QtMaterialScrollBar);
    if (!d->useThemeColors && d->canvasColor.isValid())
        return d->canvasColor;
    return QColor(Qt::transparent);
}

void QtMaterialScrollBar::setBackgroundColor(const QColor &color)
{
    Q_D(QtMaterialScrollBar);
    d->backgroundColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialScrollBar::backgroundColor() const
{
    Q_D(const QtMaterialScrollBar);
    return customOrTheme(d->useThemeColors, d->backgroundColor, kBackgroundKey);
}

void QtMaterialScrollBar::setSliderColor(const QColor &color)
{
    Q_D(QtMaterialScrollBar);
    d->sliderColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialScrollBar::sliderColor() const
{
    Q_D(const QtMaterialScrollBar);
    return customOrTheme(d->useThemeColors, d->sliderColor, kSliderKey);
}

void QtMaterialScrollBar::setHideOnMouseOut(bool value)
{
    d_func()->hideOnMouseOut = value;
    update();
}

bool QtMaterialScrollBar::hideOnMouseOut() const
{
    return d_func()->hideOnMouseOut;
}

void QtMaterialScrollBar::setBarWidth(double width)
{
    d_func()->barWidth = width;
}

double QtMaterialScrollBar::barWidth() const
{
    return d_func()->barWidth;
}

void QtMaterialScrollBar::setMinimumHandleLength(double length)
{
    d_func()->minimumHandleLength = length;
    update();
}

double QtMaterialScrollBar::minimumHandleLength() const
{
    return d_func()->minimumHandleLength;
}

void QtMaterialScrollBar::watchWidget(QWidget *widget)
{
    d_func()->stateMachine->addWatchedWidget(widget);
}

QtMaterialScrollBarStateMachine *QtMaterialScrollBar::stateMachine() const
{
    return d_func()->stateMachine;
}

QRect QtMaterialScrollBar::handleRect() const
{
    Q_D(const QtMaterialScrollBar);
    // A range whose span and page step leave no room (maximum - minimum + page step - 1 of
    // 0 or less) has no handle: it would divide by zero.
    const double span = double(maximum()) - minimum() + pageStep() - 1;
    if (maximum() == minimum() || span <= 0)
        return QRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const double k = (horizontal ? width() : height()) / span;
    const int length = qMax(int(pageStep() * k), int(d->minimumHandleLength));
    const int start = int(sliderPosition() * k);
    return horizontal ? QRect(start, 0, length, height()) : QRect(0, start, width(), length);
}

void QtMaterialScrollBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    Q_D(QtMaterialScrollBar);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::transparent);
    const QRect handle = handleRect();
    if (handle.isNull())
        return;
    // Faded out, it draws nothing, and the rounded clip below is a large part of every
    // repaint of the list it stands beside.
    if (d->hideOnMouseOut && qFuzzyIsNull(d->stateMachine->opacity()))
        return;
    const double w = d->barWidth;
    const int m = int(0.2 * w);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(backgroundColor(), kGrooveAlpha));
    if (d->hideOnMouseOut)
        painter.setOpacity(d->stateMachine->opacity());
    const QRect groove = rect().marginsRemoved(QMargins(m, m, m, m));
    QPainterPath clip;
    clip.addRoundedRect(groove, 0.3 * w, 0.3 * w);
    painter.setClipPath(clip);
    painter.drawRect(groove);
    painter.setBrush(withAlpha(sliderColor(), kHandleAlpha));
    painter.drawRoundedRect(handle, w, w);
}
