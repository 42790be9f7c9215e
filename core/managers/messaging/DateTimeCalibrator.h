#pragma once

#include "managers/messaging/DateTimeChangeDetector.h"
#include "model/message/Message.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Keeps the server-time offset right: measures it with a time-sync message the client
// sends to its own full address and gets back from the server, once per connection and
// again after a jump of the local clock. A measurement is bounded: after three echoes that
// are too slow (or never come) it keeps the best of them and ends, so sending never waits
// on it for long. A jump is taken back from the offset at once, before it is measured
// again. Member of the messaging manager; core thread.
class DateTimeCalibrator : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    // Sets the server-time offset to 0.
    explicit DateTimeCalibrator(QObject *parent = nullptr);

    bool isSynced() const { return m_synced; }
    // A time-sync message is out and its echo awaited.
    bool isMeasuring() const { return !m_outstandingId.isEmpty(); }
    // Puts `offset` in force at once and reports it; a move of the corrected clock by a
    // second or more is announced (`ServerClockNotice`).
    void applyOffset(qint64 offset);
    // Where the local clock stands against the machine's clock since its start, to be kept
    // beside `offset`: "<boot id> <wall minus boot clock, ms> <offset>" (the offset it was
    // taken for, so that a reference and an offset written apart are never taken together);
    // empty where the system cannot tell.
    QString clockReference(qint64 offset) const;
    // Puts a kept offset in force at the start of a run. The clock may have been moved while
    // the program was not running, which the detector never saw: when `reference` (the
    // `clockReference` kept with this offset) is of this same start of the machine, the move
    // since is taken back from the offset, as a jump seen while running is. Otherwise
    // (another start, no reference, one taken for another offset) the offset is put in force
    // as kept.
    void applyKeptOffset(qint64 offset, const QString &reference);
    // Starts watching the local clock for jumps, measured or not (a run that never connects
    // is stamped by it too).
    void watchClock();
    // Looks at the clock now, between the detector's checks: called before a stamp is
    // taken, so that a jump of the last second is taken back before it stamps anything.
    void checkClock();

    // A new time-sync message; false, the message untouched, when synced already.
    bool buildTimeSyncMessage(Message *message) const;
    // The time-sync message with this id went out from `ownJid`: only its echo, from that
    // same address, is a measurement. Starts the wait for the echo.
    void timeSyncMessageSent(const QString &messageId, const QString &ownJid);
    // The client gave the time-sync message up: the measurement ends for this connection.
    void timeSyncGivenUp();
    // True when `message` is the awaited echo (it is consumed); false for every other
    // message, which goes on as an ordinary incoming one.
    bool processTimeSyncMessage(const Message &message, const QString &senderJid);

    DateTimeChangeDetector &detector() { return m_detector; }

    // Test hooks: the local wall clock in milliseconds (an empty function returns to the
    // real one), and the wait for an echo in milliseconds (0 returns to the default).
    void setClockForTests(Clock wall) { m_clock = std::move(wall); }
    // The machine's clock since its start and the start's id (an empty function returns to
    // the real ones).
    void setBootClockForTests(Clock boot, const QString &bootId)
    {
        m_bootClock = std::move(boot);
        m_bootIdForTests = bootId;
    }
    void setEchoWaitForTests(int milliseconds) { m_echoWaitOverrideMs = milliseconds; }

    // An echo later than this after it was written is no measurement.
    static constexpr qint64 kMaxDelayMs = 1000;
    // Failed tries before the measurement ends with the best one.
    static constexpr int kMaxAttempts = 3;

signals:
    void timeOffsetChanged(qlonglong offset);
    // A new time-sync message is wanted.
    void needSyncAgain();
    // The measurement is over for now, measured or given up: sending may go on.
    void calibrationEnded();

public slots:
    void chatClientDisconnected();
    void systemTimeChanged(qlonglong change);

private:
    void echoOverdue();
    // One try failed; `delay` and `offset` are its measurement when it had one.
    void attemptFailed(bool measured, qint64 delay, qint64 offset);
    void settle(qint64 offset);
    void forgetAttempts();
    qint64 now() const;

    bool m_synced = false;
    QString m_outstandingId;
    QString m_ownJid;
    int m_failedAttempts = 0;
    bool m_hasBest = false;
    qint64 m_bestDelay = 0;
    qint64 m_bestOffset = 0;
    QTimer m_echoTimer;
    int m_echoWaitOverrideMs = 0;
    DateTimeChangeDetector m_detector;
    Clock m_clock;
    Clock m_bootClock;
    QString m_bootIdForTests;
};
