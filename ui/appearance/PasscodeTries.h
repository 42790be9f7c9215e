#pragma once

#include <QtGlobal>

#include <functional>

// How soon the passcode may be checked again after wrong ones: from the kFreeTries-th wrong
// try on, the next try waits the first delay, doubled by each further wrong try, at most the
// longest; a right passcode ends the count. One for the process, so that the lock page and
// the settings' passcode popup (a change or a removal asks for the current passcode) count
// together and neither lets a passcode be guessed quickly. GUI thread.
class PasscodeTries
{
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    static constexpr int kFreeTries = 3;
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kLongestDelayMs = 60000;

    static PasscodeTries &shared();

    // Tests put a clock of their own here; an empty one restores the steady clock.
    void setClock(Clock clock);
    // How long until a try may be checked; 0 when it may be now.
    qint64 waitMs() const;
    // The seconds of waitMs, rounded up, as the interface says them.
    int waitSeconds() const;
    void wrongTry();
    void rightTry();
    // The count ended and the steady clock back, as at the start of a run.
    void reset();

private:
    qint64 now() const;

    Clock m_clock;
    int m_wrongTries = 0;
    // When the next try is checked again, on m_clock.
    qint64 m_nextTryAt = 0;
};
