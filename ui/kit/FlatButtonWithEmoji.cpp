/*
 * Turns a text browser into a button by answering its key and mouse events with signals. The
 * handlers do not call the base class, so its own key handling, text selection and link clicks do
 * not run.
 */
#include "kit/FlatButtonWithEmoji.h"

#include <QKeyEvent>
#include <QMouseEvent>

FlatButtonWithEmoji::FlatButtonWithEmoji(QWidget *parent)
    : DoubleStateTextBrowser(parent)
{
}

FlatButtonWithEmoji::FlatButtonWithEmoji(const QString &text, QWidget *parent)
    : FlatButtonWithEmoji(text, QSize(), parent)
{
}

FlatButtonWithEmoji::FlatButtonWithEmoji(const QString &text, const QSize &size, QWidget *parent)
    : DoubleStateTextBrowser(parent)
{
    // Button texts may come from peers (names, titles): never read as markup.
    setPlainContent(text);
    // A default QSize is invalid, so the constructor without a size leaves the geometry alone.
    if (size.isValid())
        resize(size);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void FlatButtonWithEmoji::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        event->accept();
        emit onClick();
    }
}

void FlatButtonWithEmoji::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit mousePressed();
}

void FlatButtonWithEmoji::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->localPos().toPoint();
    // The widget pressed keeps receiving the mouse until release, so a release can arrive from
    // outside; the bounds test lets the user cancel by dragging away.
    if (event->button() == Qt::LeftButton && point.x() >= 0 && point.x() <= width() && point.y() >= 0
        && point.y() <= height())
        emit onClick();
}

void FlatButtonWithEmoji::enterEvent(QEvent *event)
{
    Q_UNUSED(event)
    viewport()->setCursor(Qt::PointingHandCursor);
    emit mouseEntered();
}

void FlatButtonWithEmoji::leaveEvent(QEvent *event)
{
    Q_UNUSED(event)
    viewport()->setCursor(Qt::ArrowCursor);
    emit mouseLeft();
}
