#pragma once

#include "kit/material/QtMaterialScrollBar.h"

#include <QEvent>
#include <QPointF>
#include <QScrollArea>

class QHBoxLayout;

// The scroll area of every list and page: frameless and transparent, with the kit's thin
// scroll bar lying over the content at the trailing edge, and touch scrolling. Owned by its
// parent; GUI thread.
class CustomScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    CustomScrollArea(QWidget *parent, bool materialScrollBar);

    // Also makes the widget's wheel, show and resize reveal the bar.
    void setWidget(QWidget *widget);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Runs the area's viewport handling on an event caught elsewhere (an event filter).
    bool forwardViewportEvent(QEvent *event);
    // Puts a layout over the content, in front of the bar.
    void insertOverlayLayout(QLayout *layout);
    QtMaterialScrollBar *materialScrollBar() { return &m_scrollBar; }

signals:
    void resized();
    void wheelchanged();

public slots:
    void childTouch(QEvent::Type type, QPointF point);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scrollBy(double delta);

    QPointF m_touchStart;
    QtMaterialScrollBar m_scrollBar;
    QHBoxLayout *m_overlayLayout;
};
