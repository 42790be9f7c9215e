#pragma once

#include <QColor>
#include <QWidget>

class QtMaterialToggle;

// The round thumb of a kit toggle: covers the toggle as its child and draws a disc that
// "shift" slides from the off end (0) to the on end (1), over a soft shadow. GUI thread.
class QtMaterialToggleThumb : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double shift WRITE setShift READ shift)
    Q_PROPERTY(QColor thumbColor WRITE setThumbColor READ thumbColor)
public:
    explicit QtMaterialToggleThumb(QtMaterialToggle *parent);

    void setShift(double shift);
    double shift() const { return m_shift; }
    // The disc's distance from its off position, in pixels.
    double offset() const { return m_offset; }
    void setThumbColor(const QColor &color);
    QColor thumbColor() const { return m_thumbColor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateOffset();

    QtMaterialToggle *const m_toggle;
    QColor m_thumbColor;
    double m_shift = 0;
    double m_offset = 0;
};
