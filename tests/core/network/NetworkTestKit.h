#pragma once

#include <QSignalSpy>
#include <QString>

class NetworkHandlerBase;

// Watches the three outcome signals of one handler.
class OutcomeWatch
{
public:
    explicit OutcomeWatch(NetworkHandlerBase *handler);

    // Waits for the first outcome, then a little longer to catch any second one.
    // Returns "reply", "error", "timeout", "none" or "several".
    QString wait(int timeoutMs = 5000);
    QByteArray body() const;

private:
    int total() const;

    QSignalSpy replies;
    QSignalSpy errors;
    QSignalSpy timeouts;
};
