#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QtMaterialIconButton;

// The rounded bar of controls along the bottom of the video window: play and pause, position
// slider, time text and volume. Its state is the video player's (0 playing, 1 paused, 2
// stopped). Owned by the video window; GUI thread.
class VideoControlPanel : public QWidget
{
    Q_OBJECT
public:
    explicit VideoControlPanel(QWidget *parent = nullptr);

    int state() const { return m_state; }
    // Also shows pause while playing and play otherwise.
    void setState(int state);
    // The volume slider's share of its range, 0 to 1.
    float volume() const;
    void setTimeText(double duration, double currentPos);
    QSlider *positionSlider() const { return m_positionSlider; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    QString timeText() const;

signals:
    void play();
    void pause();
    void changeVolume(float volume);
    void positionSliderPressed();
    void positionSliderReleased();
    void positionSliderValueChanged(double position);

public slots:
    void timeUpdate(double duration, double currentPos);
    void playClicked();
    void positionSliderValueChangedSlot(int value);
    void volumeChanged(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Keeps clicks on the bar from closing the window beneath.
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int m_state = 2;
    QtMaterialIconButton *m_playButton = nullptr;
    QSlider *m_positionSlider = nullptr;
    QLabel *m_timeLabel = nullptr;
    QtMaterialIconButton *m_volumeButton = nullptr;
    QSlider *m_volumeSlider = nullptr;
    double m_duration = 0;
    double m_currentPos = 0;
};
