#pragma once

#include <QObject>

// Tells whoever shows times that the server-corrected clock moved: the local clock jumped
// (set forward or back) or a measurement put the offset right by more than a second. What
// was drawn from the clock before (today's date, a row's weekday) may be stale. Made on
// first use and kept for the run; announced on the core thread, heard on any thread.
class ServerClockNotice : public QObject
{
    Q_OBJECT
public:
    static ServerClockNotice *instance();

    // Emits `moved` with the change in milliseconds.
    void announce(qint64 change);

signals:
    void moved(qlonglong change);

private:
    ServerClockNotice() = default;
};
