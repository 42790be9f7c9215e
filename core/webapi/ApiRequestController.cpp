#include "webapi/ApiRequestController.h"

#include "network/NetworkHandler.h"
#include "network/ServiceEndpoints.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ProcedureTables.h"

#include <QAtomicInt>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcController, "kelvani.webapi.controller")

QAtomicInt requestTimeoutMs(NetworkHandlerBase::kDefaultTimeoutMs);
QAtomicInt retryDelayMs(ApiRequestController::kRetryDelayMs);

// The body up to its first zero byte, as a JSON object; empty when it is not one.
QJsonObject replyObject(const QByteArray &body)
{
    const int zero = body.indexOf('\0');
    return QJsonDocument::fromJson(zero < 0 ? body : body.left(zero)).object();
}

} // namespace

ApiRequestController::ApiRequestController(const QString &name, QObject *parent)
    : QObject(parent),
      networkHandler(new NetworkHandler(this)),
      retryTimer(new QTimer(this)),
      m_name(name)
{
    networkHandler->setBaseUrl(ServiceEndpoints::webApiBaseUrl());
    networkHandler->setTimeout(requestTimeoutMs.loadRelaxed());
    connect(networkHandler, &NetworkHandler::replyReady, this, &ApiRequestController::replyReady);
    connect(networkHandler, &NetworkHandler::timeout, this, &ApiRequestController::procedureTimeout);
    connect(networkHandler, &NetworkHandler::error, this, &ApiRequestController::networkError);
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &ApiRequestController::retryCurrent);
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

void ApiRequestController::start(const ProcedureInput &input)
{
    if (input.isEmpty())
        return;
    // Every send is of the request being served: its reply is judged as that request's.
    Q_ASSERT(!isIdle() && input.procedure() == currentPair.procedure());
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
    retryTimer->stop();
    currentPair.clear();
    QTimer::singleShot(0, this,
                       [this, procedure] { emit result(procedure, ApiResultCode::ClientFailure); });
}

void ApiRequestController::procedureTimeout()
{
    currentPair.setTimedOut(true);
    retryTimer->start(retryDelayMs.loadRelaxed());
}

void ApiRequestController::networkError()
{
    retryTimer->start(retryDelayMs.loadRelaxed());
}

void ApiRequestController::retryCurrent()
{
    startCurrent();
}

void ApiRequestController::startCurrent()
{
    if (isIdle())
        return;
    currentPair.setTimedOut(false);
    currentPair.incrementTries();
    if (currentPair.tries() <= maxTries(currentPair.procedure())) {
        start(currentPair);
        return;
    }
    if (reEnqueueVitalTask())
        return;
    reportResult(ApiResultCode::ClientFailure);
}

// A vital request begins a new series of retries, one retry delay later than usual.
bool ApiRequestController::reEnqueueVitalTask()
{
    if (!isVitalTask())
        return false;
    currentPair.resetTries();
    retryTimer->start(retryDelayMs.loadRelaxed());
    return true;
}

void ApiRequestController::replyReady(QByteArray reply)
{
    // A late answer to a send that already timed out: the pending retry goes ahead.
    if (isIdle() || currentPair.timedOut())
        return;
    retryTimer->stop();
    ProcedureOutput output(currentPair);
    output.setReply(replyObject(reply));
    currentPair.clear();
    emit outputReady(output);
}

void ApiRequestController::reportResult(int code)
{
    Q_ASSERT(!isIdle());
    const ApiProcedure::Type procedure = currentPair.procedure();
    retryTimer->stop();
    currentPair.clear();
    emit result(procedure, code);
}
