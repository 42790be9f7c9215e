#pragma once

#include <QMutex>
#include <QtGlobal>

#include <array>

// Where the sound is now, from the audio output's clock reports. The output reports a clock
// when its device has finished a buffer, and devices finish buffers at the edges of their
// mixing periods while a busy machine wakes the output late, so each report comes late by a
// varying amount; the report of the last second that came least late places the sound best.
// Written from the audio thread (or the GUI thread), read from the decoding thread.
class AudioClock
{
public:
    // How long the clock runs on after the newest report: a little more than the output's
    // queued sound, so a stalled sound holds the pictures. A report later than this behind
    // the best one means the sound ran dry and starts a new time line.
    static constexpr qint64 kHoldNanos = 100 * 1000 * 1000;
    // How far back the least late report is looked for.
    static constexpr qint64 kWindowNanos = 1000 * 1000 * 1000;

    // Forgets every report and starts at `clock` now (an open, a close).
    void reset(double clock, qint64 nowNanos);
    // The sound pauses or jumps: the next report starts a new time line, and until it comes
    // the clock runs on from the newest report as before.
    void expectNewTimeLine();
    // The output's clock, in seconds, as it came at `atNanos`.
    void report(double clock, qint64 atNanos);
    // The sound's position at `nowNanos`.
    double at(qint64 nowNanos) const;

private:
    // A report's clock less the time it came: the sound's start on the monotonic clock, late
    // reports giving smaller values.
    struct Report {
        double lead = 0;
        qint64 at = 0;
        double clock = 0;
    };
    // Reports come every 20 ms or more: a second of them.
    static constexpr int kReports = 64;

    // The largest lead of the reports within kWindowNanos of the newest.
    double bestLead() const;

    mutable QMutex m_lock;
    std::array<Report, kReports> m_reports{};
    int m_count = 0;
    int m_newest = 0;
    bool m_newTimeLine = false;
};
