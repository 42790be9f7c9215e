#pragma once

#include <QPixmap>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QLabel;
class VideoControlPanel;

// The video window: a dimmed layer over the whole main window with the picture in its middle
// and the control bar along its bottom; a click outside the bar or Escape asks to close. One
// process-wide instance, adopted by the main window; GUI thread.
class VideoPlayerWidget : public QWidget
{
    Q_OBJECT
public:
    static VideoPlayerWidget *instance();
    static void deleteInstance();

    // The Escape key's close request.
    void closePlayer();
    int panelState() const;
    void setPanelState(int state);
    float volume() const;
    VideoControlPanel *controlPanel() const { return m_controlPanel; }
    // Where the picture is placed, in the window's coordinates.
    QRect frameGeometry() const;
    // The box pictures are fitted into: 80 % of the window's width and height.
    static QSize fittingBox(const QSize &window);

signals:
    void play();
    void pause();
    void changeVolume(float volume);
    void positionSliderPressed();
    void positionSliderReleased();
    void positionSliderValueChanged(double position);
    void timeUpdate(double duration, double currentPos);
    void close();
    void updateMinimumSize(QSize size, bool reemitBackNewSize = false);

public slots:
    void newFrameArrival(QPixmap frame);
    void hideControlPanel();
    void updateFrameSize(QSize newFrameSize);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    explicit VideoPlayerWidget(QWidget *parent = nullptr);
    ~VideoPlayerWidget() override;

    void placeFrame();
    void placePanel();

    QLabel *m_frameLabel = nullptr;
    VideoControlPanel *m_controlPanel = nullptr;
    QTimer *m_hideTimer = nullptr;
    QSize m_frameSize{0, 0};
    QPixmap m_lastFrame;
};
