#pragma once

#include "network/RetryBackoff.h"
#include "webapi/ApiProcedure.h"
#include "webapi/PacketGenerator.h"
#include "webapi/ProcedureInput.h"
#include "webapi/ProcedureOutput.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class NetworkHandler;
class RetryBackoff;
class RetryClock;

// Carries one web-API request at a time from its first send to its outcome: builds the
// body, sends it, retries after network errors and time-outs (waiting as the web API's
// back-off says), keeps vital procedures alive, and ends with the reply (whatever its
// result code) or the client's code 100. A reply past its procedure's size cap
// (ReplyBounds) ends the request at once, vital or not: the server would send the same
// again. A request the user started waits by a series of its own, so that a press after
// earlier failures is answered as soon as a first press would be. Owned by the procedure
// handler, which has twenty sharing one back-off and one clock; lives on the core thread.
class ApiRequestController : public QObject
{
    Q_OBJECT

public:
    // The first wait after a failure, and the longest the waits grow to.
    static constexpr int kRetryDelayMs = 5000;
    static constexpr int kLongestRetryDelayMs = 120000;

    // backoff and clock belong to the caller and outlive the controller.
    ApiRequestController(const QString &name, QObject *parent, RetryBackoff *backoff, RetryClock *clock);

    bool isIdle() const;
    // Takes a request on an idle controller and sends it; false for an empty input or a
    // busy controller.
    bool assign(const ProcedureInput &input);
    // One send of the input; the retry count is left as it is.
    void start(const ProcedureInput &input);
    // The procedure being served; None when idle.
    ApiProcedure::Type currentProcedure() const;
    QString name() const;

    // How many sends may follow the first.
    static int maxTries(ApiProcedure::Type procedure);
    // Whether the procedure is sent when the user presses a button and waits on its outcome
    // (the sign-in wizard's requests): each such request's retries keep a series of waits of
    // their own, from the first wait, and leave the series the program's own retries share
    // as it is.
    static bool isUserStarted(ApiProcedure::Type procedure);
    // Whether the request being served is never given up.
    bool isVitalTask() const;
    // The clock the waits from now on are kept by.
    void setRetryClock(RetryClock *clock) { m_clock = clock; }

    // Shorter intervals for tests; they apply to controllers made and retries started
    // afterwards, the longest wait 24 times the first. restoreIntervals goes back to
    // 20000 ms and 5000 ms.
    static void setIntervalsForTesting(int requestTimeoutMs, int retryDelayMs);
    static void restoreIntervals();
    // The web API's back-off with the intervals in force.
    static RetryBackoff::Policy backoffPolicy();

signals:
    void outputReady(ProcedureOutput output);
    void result(ApiProcedure::Type pro, int res);
    // The reply was refused for its size; result follows with code 100.
    void replyRefused(ApiProcedure::Type pro);

public slots:
    void replyReady(QByteArray reply);
    void procedureTimeout();
    void networkError();
    void retryCurrent();

private:
    void startCurrent();
    // A send failed: the next one after the back-off's wait, or the end when the request
    // has no tries left and is not vital.
    void failed();
    void waitThenRetry();
    void cancelWait() { ++m_waitTicket; }
    void reportResult(int code);
    void giveUpUnsendable(ApiProcedure::Type procedure);
    bool sendPost(const ProcedureInput &input);
    bool sendGet(const ProcedureInput &input);

    PacketGenerator packetGenerator;
    NetworkHandler *networkHandler;
    ProcedureInput currentPair;
    RetryBackoff *m_backoff;
    // The waits of a request the user started, begun again with each such request.
    RetryBackoff m_ownSeries;
    RetryClock *m_clock;
    // Names the wait in force; a wait that ends under an older number was cancelled.
    quint64 m_waitTicket = 0;
    QString m_name;
};
