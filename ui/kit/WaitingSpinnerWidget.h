#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// The kit's busy sign: a ring of lines whose brightness runs round, shown while spinning and
// hidden when stopped; it may centre itself on its parent and disable the parent while it
// spins. Owned by its parent; GUI thread.
class WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    WaitingSpinnerWidget(QWidget *parent, bool centerOnParent = true, bool disableParentWhenSpinning = true);

    void setColor(const QColor &color);
    void setRoundness(double roundness);
    void setMinimumTrailOpacity(double opacity);
    void setTrailFadePercentage(double percentage);
    void setRevolutionsPerSecond(double revolutions);
    void setNumberOfLines(int lines);
    void setLineLength(int length);
    void setLineWidth(int width);
    void setInnerRadius(int radius);

    QColor color() const { return m_color; }
    double roundness() const { return m_roundness; }
    double minimumTrailOpacity() const { return m_minimumTrailOpacity; }
    double trailFadePercentage() const { return m_trailFadePercentage; }
    double revolutionsPerSecond() const { return m_revolutionsPerSecond; }
    int numberOfLines() const { return m_numberOfLines; }
    int lineLength() const { return m_lineLength; }
    int lineWidth() const { return m_lineWidth; }
    int innerRadius() const { return m_innerRadius; }
    int currentCounter() const { return m_currentCounter; }
    // Milliseconds between two steps of the ring.
    int stepInterval() const;
    bool isSpinning() const { return m_spinning; }

public slots:
    void start();
    // Also hides the sign.
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rotate();
    void updateSize();
    void updatePosition();
    // The colour of the line `distance` steps behind the brightest one.
    QColor lineColor(int distance) const;

    QColor m_color = Qt::black;
    double m_roundness = 100;
    double m_minimumTrailOpacity = 15;
    double m_trailFadePercentage = 80;
    double m_revolutionsPerSecond = 1;
    int m_numberOfLines = 20;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    int m_innerRadius = 10;
    int m_currentCounter = 0;
    bool m_spinning = false;
    bool m_centerOnParent;
    bool m_disableParentWhenSpinning;
    QTimer m_timer;
};
