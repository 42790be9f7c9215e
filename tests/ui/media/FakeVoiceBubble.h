#pragma once

#include <QObject>
#include <QVector>

// Stands in for the voice-message body of a bubble: the signals and slots the voice player
// uses, with what reached it kept. Like the real body it reports its slider's move after each
// time report. Test thread.
class FakeVoiceBubble : public QObject
{
    Q_OBJECT
public:
    QVector<double> positions;
    double duration = 0;
    int stops = 0;

    double lastPosition() const { return positions.isEmpty() ? -1 : positions.last(); }

signals:
    void pausePTT();
    void posSliderPressed();
    void posSliderReleased();
    void posSliderValueChanged(double);

public slots:
    void timeUpdate(double newDuration, double currentPos)
    {
        duration = newDuration;
        positions.append(currentPos);
        emit posSliderValueChanged(currentPos);
    }
    void stop() { ++stops; }
};
