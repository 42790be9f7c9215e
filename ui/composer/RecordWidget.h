#pragma once

#include "kit/DoubleStateLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// The recording strip that stands in for the message input while the record button is held:
// the elapsed time, the hint to release outside to cancel (in the warning colour while the
// pointer is outside the valid area) and a red dot. Owned by the composer bar; GUI thread.
class RecordWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RecordWidget(QWidget *parent);

    // The elapsed time as shown, "mm:ss" with unlimited minutes.
    QString timeText() const { return m_timeLabel.text(); }
    static QString formatElapsed(int seconds);

public slots:
    void updateTimeLabel();
    void setRecordFlag(bool send);
    void updateSignalStrengthCircle(int strengthLevel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QPixmap dot(int radius);

    DoubleStateLabel m_hint;
    QLabel m_timeLabel;
    QLabel m_dot;
    QTimer m_timer;
    int m_seconds = 0;
    QHBoxLayout m_layout;
};
