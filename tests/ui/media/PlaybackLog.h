#pragma once

#include "media/AudioFrame.h"

#include <QObject>
#include <QVector>

class AudioPlayer;
class AudioStreamer;

// Keeps, on the test thread, what an audio engine reported from its own threads: the decoder's
// batches, or the player's time reports, clock and ends, in arrival order.
class PlaybackLog : public QObject
{
    Q_OBJECT
public:
    struct TimeReport {
        double duration = 0;
        double position = 0;
        int clocksBefore = 0;
    };

    void listen(AudioStreamer *streamer);
    void listen(AudioPlayer *player);

    QVector<QList<AudioFrame>> batches;
    QVector<TimeReport> timeReports;
    QVector<double> clocks;
    int ends = 0;

    int frameCount() const;
    // Every frame received, in order.
    QList<AudioFrame> frames() const;
    double lastPosition() const { return timeReports.isEmpty() ? 0 : timeReports.last().position; }

public slots:
    void batch(QList<AudioFrame> list) { batches.append(list); }
    void timeUpdate(double duration, double position) { timeReports.append({duration, position, int(clocks.size())}); }
    void clock(double pts) { clocks.append(pts); }
    void endOfFile() { ++ends; }
};
