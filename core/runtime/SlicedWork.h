#pragma once

#include <QObject>

#include <functional>

// Drives a long queue of work over turns of its thread's event loop, a few milliseconds a
// turn, so that whatever comes meanwhile (a command from the interface, a reply) waits for
// one slice at most, never for the whole queue. The queue is its owner's: `start` hands over
// a step that does the next items and says how many are left. A member of that owner, on
// the owner's thread.
class SlicedWork : public QObject
{
    Q_OBJECT

public:
    // Does up to `count` of the next items and returns how many are left after them.
    using Step = std::function<int(int count)>;
    // The work one turn does, about: a slice ends at the first step that passes it.
    static constexpr qint64 kDefaultSliceNs = 4000000;

    // Where the first slice runs: on the next turn, or within the start itself (a short
    // queue is then done before the start returns, as if it had not been sliced).
    enum FirstSlice { NextTurn, AtOnce };

    explicit SlicedWork(QObject *parent = nullptr);

    // Takes the queue's step and runs it slice by slice until it reports nothing left; a
    // queue already running takes the new step from its next slice on.
    void start(Step step, FirstSlice first = NextTurn);
    // Runs the rest of the queue now, in order, and stops the turns.
    void finish();
    // Stops without doing the rest (its owner dropped the queue).
    void stop();
    bool isRunning() const { return bool(m_step); }
    void setSliceNs(qint64 nanoseconds) { m_sliceNs = nanoseconds; }
    // Slices run since this object was made: what a test or a benchmark counts.
    int slicesRun() const { return m_slices; }

private:
    // The turn a slice was posted for.
    void postedSlice();
    void runSlice();
    void postSlice();
    // One step of `count` items; what is left of the queue it belongs to.
    int runStep(int count);

    Step m_step;
    // Moves on with every start and stop, so a step that starts another queue ends only its own.
    quint64 m_generation = 0;
    qint64 m_sliceNs = kDefaultSliceNs;
    // The last step's cost of one item, which sizes the next step to what the slice has left.
    double m_nsPerItem = 0;
    // What the last step left, -1 before the first.
    int m_lastLeft = -1;
    bool m_posted = false;
    bool m_inStep = false;
    int m_slices = 0;
};
