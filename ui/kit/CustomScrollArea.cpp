#include "kit/CustomScrollArea.h"

#include "kit/LanguageManager.h"
#include "kit/UiScale.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTouchDevice>
#include <QTouchEvent>

namespace {

constexpr int kBarWidth = 6;
constexpr int kMinimumHandle = 20;
constexpr int kBarInset = 2;

void makeTransparent(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
    // A style sheet set over the widget later polishes its palette anew, and a filled
    // background then shows the toolkit's grey under the area's owner's own colour.
    widget->setAutoFillBackground(false);
}

bool hasTouchScreen()
{
    for (const QTouchDevice *device : QTouchDevice::devices()) {
        if (device->type() == QTouchDevice::TouchScreen)
            return true;
    }
    return false;
}

} // namespace

CustomScrollArea::CustomScrollArea(QWidget *parent, bool materialScrollBar)
    : QScrollArea(parent)
    , m_overlayLayout(new QHBoxLayout)
{
    m_overlayLayout->setContentsMargins(0, 0, 0, 0);
    if (materialScrollBar) {
        m_scrollBar.setBarWidth(scale(kBarWidth));
        m_scrollBar.setMinimumHandleLength(scale(kMinimumHandle));
        setVerticalScrollBar(&m_scrollBar);
        m_overlayLayout->addStretch(0);
        m_overlayLayout->addWidget(verticalScrollBar());
        m_overlayLayout->addSpacing(scale(kBarInset));
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setLayout(m_overlayLayout);
    setFrameShape(QFrame::NoFrame);
    makeTransparent(this);
    LanguageManager::setLayoutDirection(this);
    if (hasTouchScreen())
        setAttribute(Qt::WA_AcceptTouchEvents);
}

void CustomScrollArea::setWidget(QWidget *widget)
{
    QScrollArea::setWidget(widget);
    if (!widget)
        return;
    m_scrollBar.watchWidget(widget);
    makeTransparent(widget);
}

QSize CustomScrollArea::sizeHint() const
{
    return widget() ? widget()->sizeHint() : QSize(0, 0);
}

QSize CustomScrollArea::minimumSizeHint() const
{
    return widget() ? widget()->minimumSizeHint() : QSize(0, 0);
}

bool CustomScrollArea::forwardViewportEvent(QEvent *event)
{
    return viewportEvent(event);
}

void CustomScrollArea::insertOverlayLayout(QLayout *layout)
{
    m_overlayLayout->insertLayout(0, layout, 1);
}

void CustomScrollArea::childTouch(QEvent::Type type, QPointF point)
{
    if (type == QEvent::TouchBegin) {
        m_touchStart = point;
    } else if (type == QEvent::TouchUpdate || type == QEvent::TouchEnd) {
        if (point.y() != m_touchStart.y())
            scrollBy(point.y() - m_touchStart.y());
    }
}

void CustomScrollArea::scrollBy(double delta)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(int(bar->value() - delta));
}

bool CustomScrollArea::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
        return true;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->touchPoints().size() != 1)
            return false;
        const QTouchEvent::TouchPoint &point = touch->touchPoints().first();
        if (point.lastPos().isNull())
            return false;
        if (point.pos().y() != point.lastPos().y())
            scrollBy(point.pos().y() - point.lastPos().y());
        return true;
    }
    default:
        return QScrollArea::event(event);
    }
}

void CustomScrollArea::wheelEvent(QWheelEvent *event)
{
    emit wheelchanged();
    QScrollArea::wheelEvent(event);
}

void CustomScrollArea::resizeEvent(QResizeEvent *event)
{
    emit resized();
    QScrollArea::resizeEvent(event);
}
