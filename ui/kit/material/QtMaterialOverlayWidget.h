#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

// The base of the kit's overlays: a child widget that keeps itself over its parent,
// following the parent's moves and resizes and a change of parent. Owned by its parent
// widget; GUI thread.
class QtMaterialOverlayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QtMaterialOverlayWidget(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The rectangle to cover, in the parent's coordinates: the parent's whole rectangle,
    // or an empty one without a parent.
    virtual QRect overlayGeometry() const;

private:
    void watchParent();

    QPointer<QWidget> m_watched;
};
