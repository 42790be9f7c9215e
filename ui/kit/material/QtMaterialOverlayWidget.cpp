/*
 * Keeps a child widget laid over its parent by filtering the parent's events: a move or resize
 * there, or a change of parent here, reapplies overlayGeometry(), which a subclass may override.
 * m_watched is the widget that carries the filter.
 */
#include "kit/material/QtMaterialOverlayWidget.h"

#include <QEvent>

QtMaterialOverlayWidget::QtMaterialOverlayWidget(QWidget *parent)
    : QWidget(parent)
{
    // A parent passed to the base constructor sends no ParentChange to this class's event(), so
    // the filter is installed here.
    watchParent();
}

void QtMaterialOverlayWidget::watchParent()
{
    // Qt does not announce every change of parent beforehand (a widget never shown leaves
    // without ParentAboutToChange), so the watched parent is remembered.
    if (m_watched == parentWidget())
        return;
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched)
        m_watched->installEventFilter(this);
}

bool QtMaterialOverlayWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchParent();
        if (parentWidget())
            setGeometry(overlayGeometry());
        break;
    case QEvent::ParentAboutToChange:
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = nullptr;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool QtMaterialOverlayWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The default rectangle stays the same on a mere move; an override may depend on the parent's
    // position.
    if (watched == m_watched && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        setGeometry(overlayGeometry());
    return QWidget::eventFilter(watched, event);
}

QRect QtMaterialOverlayWidget::overlayGeometry() const
{
    const QWidget *parent = parentWidget();
    return parent ? parent->rect() : QRect();
}
