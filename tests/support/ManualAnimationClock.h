#pragma once

#include <QAbstractAnimation>

// Qt's animation time under a test's hand: while one exists, animations of the thread and
// the state machines' transitions move only when advanceBy() is called, by exactly the time
// given, so a test checks a fade or a slide at chosen moments instead of waiting it out.
// One at a time, on the GUI thread.
class ManualAnimationClock : public QAnimationDriver
{
    Q_OBJECT
public:
    ManualAnimationClock();
    ~ManualAnimationClock() override;

    // Runs posted events (animations register through them), then moves the clock on by
    // milliseconds in frames of at most 16 ms, delivering the events each frame posts.
    void advanceBy(int milliseconds);
    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Qt never advances this clock by itself.
    void advance() override {}

private:
    qint64 m_elapsed = 0;
};
