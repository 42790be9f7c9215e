#include "webapi/ApiRequestController.h"

#include "network/NetworkHandler.h"
#include "network/RetryClock.h"
#include "network/ServiceEndpoints.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"
#include "webapi/ProcedureTables.h"
#include "webapi/ReplyBounds.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

Q_LOGGING_CATEGORY(lcController, "kelvani.webapi.controller")

QAtomicInt requestTimeoutMs(NetworkHandlerBase::kDefaultTimeoutMs);
QAtomicInt retryDelayMs(ApiRequestController::kRetryDelayMs);
// The longest wait, as a multiple of the first.
constexpr int kLongestWaitFactor = ApiRequestController::kLongestRetryDelayMs / ApiRequestController::kRetryDelayMs;

// The body up to its first zero byte, as a JSON object; empty when it is not one.
QJsonObject replyObject(const QByteArray &body)
{
    const int zero = body.indexOf('\0');
    return QJsonDocument::fromJson(zero < 0 ? body : body.left(zero)).object();
}

} // namespace

ApiRequestController::ApiRequestController(const QString &name, QObject *parent, RetryBackoff *backoff,
                                           RetryClock *clock)
    : QObject(parent),
      networkHandler(new NetworkHandler(this)),
      m_backoff(backoff),
      m_clock(clock),
      m_name(name)
{
    networkHandler->setBaseUrl(ServiceEndpoints::webApiBaseUrl());
    networkHandler->setTimeout(requestTimeoutMs.loadRelaxed());
    connect(networkHandler, &NetworkHandler::replyReady, this, &ApiRequestController::replyReady);
    connect(networkHandler, &NetworkHandler::timeout, this, &ApiRequestController::procedureTimeout);
    connect(networkHandler, &NetworkHandler::error, this, &ApiRequestController::networkError);
}

bool ApiRequestController::isIdle() const
{
    return currentPair.isEmpty();
}

bool ApiRequestController::assign(const ProcedureInput &input)
{
    if (input.isEmpty() || !isIdle())
        return false;
    currentPair = input;
    // A press of the user's is a fresh attempt: its waits start again from the first.
    m_ownSeries.reset();
    start(currentPair);
    return true;
}

ApiProcedure::Type ApiRequestController::currentProcedure() const
{
    return currentPair.procedure();
}

QString ApiRequestController::name() const
{
    return m_name;
}

int ApiRequestController::maxTries(ApiProcedure::Type procedure)
{
    return ApiProcedure::retryLimit(procedure);
}

bool ApiRequestController::isVitalTask() const
{
    return ApiProcedure::isVital(currentPair.procedure());
}

void ApiRequestController::setIntervalsForTesting(int requestTimeout, int retryDelay)
{
    requestTimeoutMs.storeRelaxed(requestTimeout);
    retryDelayMs.storeRelaxed(retryDelay);
}

void ApiRequestController::restoreIntervals()
{
    setIntervalsForTesting(NetworkHandlerBase::kDefaultTimeoutMs, kRetryDelayMs);
}

bool ApiRequestController::isUserStarted(ApiProcedure::Type procedure)
{
    // The sign-in wizard's buttons: its number, its code, and the call that says the code.
    static constexpr ApiProcedure::Type kPressed[] = {ApiProcedure::Register, ApiProcedure::IvrRequest,
                                                      ApiProcedure::Activation};
    return std::find(std::begin(kPressed), std::end(kPressed), procedure) != std::end(kPressed);
}

RetryBackoff::Policy ApiRequestController::backoffPolicy()
{
    RetryBackoff::Policy policy;
    policy.firstWaitMs = retryDelayMs.loadRelaxed();
    policy.longestWaitMs = policy.firstWaitMs * kLongestWaitFactor;
    return policy;
}

void ApiRequestController::start(const ProcedureInput &input)
{
    if (input.isEmpty())
        return;
    // Every send is of the request being served: its reply is judged as that request's.
    Q_ASSERT(!isIdle() && input.procedure() == currentPair.procedure());
    networkHandler->setMaxReplySize(ReplyBounds::maxReplyBytes(input.procedure()));
    const bool sent = ProcedureTables::requestMethod(input.procedure()) == ProcedureTables::Get
            ? sendGet(input)
            : sendPost(input);
    if (!sent)
        giveUpUnsendable(input.procedure());
}

bool ApiRequestController::sendGet(const ProcedureInput &input)
{
    const QString path = ApiProcedure::urlPath(input.procedure());
    if (path.isEmpty())
        return false;
    networkHandler->getRequest(path);
    return true;
}

// Every send builds the body again, so each try has a new request id and fresh fields.
// The path comes first: building a body keeps values in the settings store, which a
// request that can never go out must not touch.
bool ApiRequestController::sendPost(const ProcedureInput &input)
{
    const QString path = ApiProcedure::urlPath(input.procedure(), input.inputs());
    if (path.isEmpty())
        return false;
    QHash<QString, QJsonValue> inputs = input.inputs();
    QHash<QString, QJsonValue> outputs;
    if (!packetGenerator.generatePacket(input.procedure(), inputs, outputs)) {
        qCDebug(lcController).noquote() << m_name << "cannot build" << input.typeName();
        return false;
    }
    const QJsonObject packet = outputs.value(ApiKeys::OutputToSend).toObject();
    currentPair.setPacket(packet);
    networkHandler->postRequest(path, PacketGenerator::compactJson(packet));
    return true;
}

// A request that cannot be sent would otherwise hold this controller for good: free it at
// once and report the failure on the next turn of the event loop, so that the caller's
// start() returns before any outcome arrives and the queue moves on.
void ApiRequestController::giveUpUnsendable(ApiProcedure::Type procedure)
{
    cancelWait();
    currentPair.clear();
    QTimer::singleShot(0, this,
                       [this, procedure] { emit result(procedure, ApiResultCode::ClientFailure); });
}

void ApiRequestController::procedureTimeout()
{
    currentPair.setTimedOut(true);
    failed();
}

void ApiRequestController::networkError()
{
    if (networkHandler->lastReplyWasTooLarge() && !isIdle()) {
        const ApiProcedure::Type procedure = currentPair.procedure();
        ApiTrace::refused(procedure, QStringLiteral("its reply is larger than %1 bytes")
                                             .arg(ReplyBounds::maxReplyBytes(procedure)));
        emit replyRefused(procedure);
        reportResult(ApiResultCode::ClientFailure);
        return;
    }
    failed();
}

void ApiRequestController::failed()
{
    if (isIdle())
        return;
    // Nothing is won by waiting for a try that will not be made.
    if (currentPair.tries() >= maxTries(currentPair.procedure()) && !isVitalTask()) {
        reportResult(ApiResultCode::ClientFailure);
        return;
    }
    waitThenRetry();
}

void ApiRequestController::waitThenRetry()
{
    // The policy follows the intervals in force; the failures in a row of the program's own
    // retries stay with the service, those of a user's press with the request.
    RetryBackoff &series = isUserStarted(currentPair.procedure()) ? m_ownSeries : *m_backoff;
    series.setPolicy(backoffPolicy());
    const quint64 ticket = ++m_waitTicket;
    m_clock->callAfter(series.nextWaitMs(), this, [this, ticket] {
        if (ticket == m_waitTicket)
            retryCurrent();
    });
}

void ApiRequestController::retryCurrent()
{
    startCurrent();
}

// A vital request that has spent its tries begins a new series of them.
void ApiRequestController::startCurrent()
{
    if (isIdle())
        return;
    currentPair.setTimedOut(false);
    if (currentPair.tries() >= maxTries(currentPair.procedure()) && isVitalTask())
        currentPair.resetTries();
    currentPair.incrementTries();
    start(currentPair);
}

void ApiRequestController::replyReady(QByteArray reply)
{
    // A late answer to a send that already timed out: the pending retry goes ahead.
    if (isIdle() || currentPair.timedOut())
        return;
    cancelWait();
    // The service answered, whatever it said: the next failure starts the waits over.
    m_backoff->reset();
    ProcedureOutput output(currentPair);
    output.setReply(replyObject(reply));
    currentPair.clear();
    emit outputReady(output);
}

void ApiRequestController::reportResult(int code)
{
    Q_ASSERT(!isIdle());
    const ApiProcedure::Type procedure = currentPair.procedure();
    cancelWait();
    currentPair.clear();
    emit result(procedure, code);
}
