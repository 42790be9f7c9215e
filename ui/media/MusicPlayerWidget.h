#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QtMaterialIconButton;

// The music player bar: play and pause, the file name, the time text, volume and close, and
// the position slider along its bottom. Shown while a music file is open. One process-wide
// instance, adopted by the main window's content panel; GUI thread.
class MusicPlayerWidget : public QWidget
{
    Q_OBJECT
public:
    enum State { Playing = 0, Paused = 1, Stopped = 2 };
    Q_ENUM(State)

    static MusicPlayerWidget *instance();
    static void deleteInstance();

    State state() const { return m_state; }
    // Also shows pause while playing and play otherwise.
    void setState(State state);
    // Shows or hides the bar, then tells its panel.
    void setPlayerVisible(bool visible);
    // The title is the file's name as it stands.
    void setTitle(const QString &filePath);
    // The volume slider's share of its range, 0 to 1.
    float volume() const;
    void setTimeText(double duration, double currentPos);

    QString title() const;
    QString timeText() const;
    QSlider *positionSlider() const { return m_positionSlider; }
    QSlider *volumeSlider() const { return m_volumeSlider; }

signals:
    void play();
    void pause();
    void changeVolume(float volume);
    void positionSliderPressed();
    void positionSliderReleased();
    void positionSliderValueChanged(double position);
    void close();
    void visibilityChanged(bool visible);

public slots:
    void playClicked();
    void updateState(MusicPlayerWidget::State value);
    void timeUpdate(double duration, double currentPos);
    void volumeChanged(int value);
    void positionSliderValueChangedSlot(int value);
    void closeClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit MusicPlayerWidget(QWidget *parent = nullptr);
    ~MusicPlayerWidget() override;

    State m_state = Stopped;
    QtMaterialIconButton *m_playButton = nullptr;
    QtMaterialIconButton *m_closeButton = nullptr;
    QtMaterialIconButton *m_volumeButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QSlider *m_positionSlider = nullptr;
    QSlider *m_volumeSlider = nullptr;
    double m_duration = 0;
    double m_currentPos = 0;
};

Q_DECLARE_METATYPE(MusicPlayerWidget::State)
