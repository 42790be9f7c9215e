#pragma once

#include <QObject>

#include <functional>

// Keeps the waits between a request's tries: in the program, its own single-shot timers; in
// a test, a clock of the test's that moves only when the test says. Lives on its users'
// thread, and outlives them.
class RetryClock : public QObject
{
    Q_OBJECT

public:
    explicit RetryClock(QObject *parent = nullptr);

    // Runs call once, on receiver's thread, ms from now, unless receiver is gone by then.
    virtual void callAfter(int ms, QObject *receiver, std::function<void()> call);
};
