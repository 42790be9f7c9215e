#pragma once

#include <QColor>
#include <QWidget>

class QtMaterialToggle;

// The rounded track of a kit toggle: covers the toggle as its child. GUI thread.
class QtMaterialToggleTrack : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor trackColor WRITE setTrackColor READ trackColor)
public:
    explicit QtMaterialToggleTrack(QtMaterialToggle *parent);

    void setTrackColor(const QColor &color);
    QColor trackColor() const { return m_trackColor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QtMaterialToggle *const m_toggle;
    QColor m_trackColor;
};
