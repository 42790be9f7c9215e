#pragma once

#include "webapi/ApiProcedure.h"
#include "webapi/PacketGenerator.h"
#include "webapi/ProcedureInput.h"
#include "webapi/ProcedureOutput.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class NetworkHandler;
class QTimer;

// Carries one web-API request at a time from its first send to its outcome: builds the
// body, sends it, retries after network errors and time-outs, keeps vital procedures
// alive, and ends with the reply (whatever its result code) or the client's code 100. A
// reply past its procedure's size cap (ReplyBounds) ends the request at once, vital or not:
// the server would send the same again.
// Owned by the procedure handler, which has twenty; lives on the core thread.
class ApiRequestController : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRetryDelayMs = 5000;

    ApiRequestController(const QString &name, QObject *parent);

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
    // Whether the request being served is never given up.
    bool isVitalTask() const;

    // Shorter intervals for tests; they apply to controllers made and retries started
    // afterwards. restoreIntervals goes back to 20000 ms and 5000 ms.
    static void setIntervalsForTesting(int requestTimeoutMs, int retryDelayMs);
    static void restoreIntervals();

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
    bool reEnqueueVitalTask();
    void reportResult(int code);
    void giveUpUnsendable(ApiProcedure::Type procedure);
    bool sendPost(const ProcedureInput &input);
    bool sendGet(const ProcedureInput &input);

    PacketGenerator packetGenerator;
    NetworkHandler *networkHandler;
    ProcedureInput currentPair;
    QTimer *retryTimer;
    QString m_name;
};
