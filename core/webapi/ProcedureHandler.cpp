/*
 * Carries web-API requests from acceptance to a reported outcome. A request that enters through
 * start goes to an idle controller or waits in the queue; its reply comes back through
 * outputReady, where the result code chooses between sending again, a reset, success and failure.
 * A successful reply passes the key check, the storing of settings and the procedure's own step,
 * in that order, because later stages read what earlier ones stored. The settings store is what
 * links Register, Activation and the token derived from both. The queue does not move by itself:
 * startNextQueued takes one waiting request per call.
 */
#include "webapi/ProcedureHandler.h"

#include "network/RetryClock.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiRequestController.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"
#include "webapi/ProcedureTables.h"
#include "webapi/RestartHook.h"
#include "webapi/WebApiMetaTypes.h"

#include <QJsonDocument>
#include <QMetaMethod>

#include <cmath>

namespace {

// Followed by the index, this names the constructor's controllers C#0 to C#19.
const QString kControllerPrefix = QStringLiteral("C#");

// The settings the token derivation reads, in this order.
const QStringList kTokenSources{ApiKeys::EToken, ApiKeys::Username, ApiKeys::ClientTimestamp,
                                ApiKeys::ClientNonce, ApiKeys::Iv, ApiKeys::HashMethod,
                                ApiKeys::EncryptionMethod};

// Pairs a procedure with the extra work its successful reply needs; a step that returns false
// turns the outcome into ClientFailure.
struct ProcedureStep {
    ApiProcedure::Type procedure;
    bool (ProcedureHandler::*step)(const ProcedureOutput &);
};

SettingsStore *settings()
{
    return SettingsStore::instance();
}

bool readSetting(const QString &key, QString &value)
{
    return settings()->getSetting(key, value);
}

// Decoding stops at the first illegal character, which Qt's default mode would skip, handing
// altered bytes to the cipher. Empty text decodes without an error, so emptiness is tested as
// well: ok means at least one byte came out.
QByteArray strictBase64(const QString &text, bool *ok)
{
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    *ok = bool(decoded) && !decoded.decoded.isEmpty();
    return decoded.decoded;
}

} // namespace

ProcedureHandler::ProcedureHandler(QObject *parent)
    : QObject(parent), m_backoff(ApiRequestController::backoffPolicy()), m_ownClock(new RetryClock(this))
{
    // Comes before the connects in addController, since a queued connection can carry only types
    // known to Qt's meta-type system.
    registerWebApiMetaTypes();
    for (int i = 0; i < kControllerCount; ++i)
        addController(new ApiRequestController(kControllerPrefix + QString::number(i), this, &m_backoff, m_ownClock));
}

// Reaches only the controllers listed at this moment; one added later keeps the clock it was built
// with.
void ProcedureHandler::setRetryClock(RetryClock *clock)
{
    for (ApiRequestController *controller : qAsConst(controllers))
        controller->setRetryClock(clock ? clock : m_ownClock);
}

ProcedureHandler::~ProcedureHandler()
{
    settings()->saveSettings();
    // Requests still waiting are dropped here without a result signal.
    queue.clear();
}

void ProcedureHandler::addController(ApiRequestController *controller)
{
    // A controller listed twice would be connected twice, and each of its replies would then be
    // processed two times.
    if (!controller || controllers.contains(controller))
        return;
    connect(controller, &ApiRequestController::outputReady, this, &ProcedureHandler::outputReady);
    connect(controller, &ApiRequestController::result, this, &ProcedureHandler::controllerResult);
    connect(controller, &ApiRequestController::replyRefused, this, &ProcedureHandler::replyRefused);
    controllers.append(controller);
}

// ---- Accepting and dispatching requests ----

void ProcedureHandler::start(ApiProcedure::Type procedure, QHash<QString, QJsonValue> inputs)
{
    if (procedure == ApiProcedure::None)
        return;
    // A refused request is only traced: no result signal is emitted for it, and the one already
    // under way reports for itself.
    if (!shouldBeAccepted(procedure)) {
        ApiTrace::refused(procedure, QStringLiteral("one is already waiting or being served"));
        return;
    }
    startProcedure(ProcedureInput(procedure, inputs));
}

void ProcedureHandler::start(ApiProcedure::Type procedure)
{
    start(procedure, {});
}

// A single-flight procedure must be absent from both the queue and the controllers; looking at one
// alone would let a second request in while the first is in the other place.
bool ProcedureHandler::shouldBeAccepted(ApiProcedure::Type procedure) const
{
    return !ProcedureTables::isSingleFlight(procedure)
            || (!isProcedureOnQueue(procedure) && !isProcedureOnController(procedure));
}

bool ProcedureHandler::isProcedureOnQueue(ApiProcedure::Type procedure) const
{
    for (const ProcedureInput &waiting : queue) {
        if (waiting.procedure() == procedure)
            return true;
    }
    return false;
}

bool ProcedureHandler::isProcedureOnController(ApiProcedure::Type procedure) const
{
    for (const ApiRequestController *controller : controllers) {
        if (controller->currentProcedure() == procedure)
            return true;
    }
    return false;
}

// Searches in the order of adding, so C#0 is preferred and later controllers serve only when the
// earlier ones are busy.
ApiRequestController *ProcedureHandler::findIdleController() const
{
    for (ApiRequestController *controller : controllers) {
        if (controller->isIdle())
            return controller;
    }
    return nullptr;
}

void ProcedureHandler::startProcedure(const ProcedureInput &input)
{
    // Only `start` lets requests in, and it refuses the empty procedure.
    Q_ASSERT(!input.isEmpty());
    if (ApiRequestController *controller = findIdleController()) {
        // An idle controller takes every request: none may be lost here.
        [[maybe_unused]] const bool taken = controller->assign(input);
        // The call to assign stays outside the assertion because Q_ASSERT expands to nothing in
        // release builds, and the request would then not be handed over.
        Q_ASSERT(taken);
    } else {
        queue.append(input);
    }
}

void ProcedureHandler::startNextQueued()
{
    if (queue.isEmpty())
        return;
    // The request leaves the queue before it is placed; if no controller is idle, startProcedure
    // appends it again, behind the others.
    startProcedure(queue.takeFirst());
}

// Only reports. The caller decides whether the queue moves on, unlike controllerResult, which does
// both.
void ProcedureHandler::reportResult(ApiProcedure::Type pro, int res)
{
    emit result(pro, res);
}

void ProcedureHandler::controllerResult(ApiProcedure::Type pro, int res)
{
    // Directly connected listeners run inside this emit, before the next waiting request is taken.
    emit result(pro, res);
    startNextQueued();
}

// ---- Server-ordered reset ----

void ProcedureHandler::initKnock()
{
    // Waiting requests vanish without a result; those already on a controller are not touched
    // here.
    queue.clear();
    emit knockStart();
}

void ProcedureHandler::knockManagerFinished()
{
}

// ---- Replies and result codes ----

void ProcedureHandler::outputReady(ProcedureOutput output)
{
    // The indented text is a copy of the whole reply: made only for a listener.
    if (isSignalConnected(QMetaMethod::fromSignal(&ProcedureHandler::replyPack)))
        emit replyPack(QString::fromUtf8(QJsonDocument(output.reply()).toJson(QJsonDocument::Indented)));
    proceedWithResultCode(decomposeResult(output.reply()), output);
}

// The result code is an integral JSON number; anything else, or none, reads as 0.
int ProcedureHandler::decomposeResult(const QJsonObject &reply)
{
    const QJsonValue value = reply.value(ApiKeys::ResultCode);
    if (!value.isDouble())
        return ApiResultCode::Unreadable;
    const double number = value.toDouble();
    // The range test has to precede the cast, as converting an out-of-range double to int is
    // undefined. 314 passes; 3.5 fails because it truncates to 3, and 3000000000 fails because it
    // exceeds INT_MAX.
    if (std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
        return ApiResultCode::Unreadable;
    return int(number);
}

void ProcedureHandler::proceedWithResultCode(int code, const ProcedureOutput &output)
{
    switch (code) {
    case ApiResultCode::Restart:
        restart(output);
        return;
    case ApiResultCode::ServerReset:
        initKnock();
        return;
    case ApiResultCode::Success:
        processReply(output);
        // Runs even when processReply reported a failure: the request is finished either way.
        startNextQueued();
        return;
    default:
        if (output.procedure() == ApiProcedure::Knock)
            return;
        reportResult(output.procedure(), code);
        startNextQueued();
        return;
    }
}

// The same request goes out again, keeping its retry count. A server that keeps ordering
// restarts gets a bounded number of them; then the request fails like a last retry.
void ProcedureHandler::restart(const ProcedureOutput &output)
{
    // A first send carries 0, so with a limit of 5 the orders arriving at counts 0 to 4 are obeyed
    // and the sixth order ends in ClientFailure.
    if (output.restarts() >= kMaxRestarts) {
        ApiTrace::refused(output.procedure(), QStringLiteral("the server ordered too many restarts"));
        reportResult(output.procedure(), ApiResultCode::ClientFailure);
        startNextQueued();
        return;
    }
    // The copy keeps only the ProcedureInput part: inputs and counters stay, the old reply is
    // dropped.
    ProcedureInput again = output;
    again.incrementRestarts();
    // Going through start instead would build a fresh request with a restart count of 0, and the
    // limit would never be reached.
    startProcedure(again);
}

void ProcedureHandler::processReply(const ProcedureOutput &output)
{
    // The order matters: runProcedureStep may read settings that saveOutputSettings has just
    // stored, as generateToken does with EToken and Iv. A failing step does not undo the stored
    // settings.
    if (!checkForKeys(output) || !saveOutputSettings(output) || !runProcedureStep(output)) {
        reportResult(output.procedure(), ApiResultCode::ClientFailure);
        return;
    }
    reportSalamVariables(output);
    reportResult(output.procedure(), ApiResultCode::Success);
    emit replyReport(output.procedure(), output.reply());
}

// Tests presence only, so a key holding null passes; the types of values to be stored are tested
// in saveOutputSettings.
bool ProcedureHandler::checkForKeys(const ProcedureOutput &output) const
{
    const QJsonObject reply = output.reply();
    for (const QString &key : ProcedureTables::requiredReplyKeys(output.procedure())) {
        if (!reply.contains(key)) {
            ApiTrace::missingKey(output.procedure(), key);
            return false;
        }
    }
    return true;
}

bool ProcedureHandler::saveOutputSettings(const ProcedureOutput &output) const
{
    const QJsonObject reply = output.reply();
    const QStringList keys = ProcedureTables::outputSettingKeys(output.procedure());
    // Every value is checked before any is stored: a malformed reply changes no setting.
    for (const QString &key : keys) {
        if (!reply.contains(key)) {
            ApiTrace::missingKey(output.procedure(), key);
            return false;
        }
        // Settings are stored as text: a Credit sent as the number 5 is refused, while "5" is
        // accepted.
        if (!reply.value(key).isString()) {
            ApiTrace::wrongType(output.procedure(), key);
            return false;
        }
    }
    for (const QString &key : keys)
        settings()->setSetting(key, reply.value(key).toString());
    settings()->saveSettings();
    return true;
}

// A procedure without an entry needs no extra work and counts as successful.
bool ProcedureHandler::runProcedureStep(const ProcedureOutput &output)
{
    static const ProcedureStep steps[] = {
        {ApiProcedure::Activation, &ProcedureHandler::processActivation},
        {ApiProcedure::ClientCountry, &ProcedureHandler::processClientCountry},
        {ApiProcedure::DeactivateUser, &ProcedureHandler::processDeactivation},
        {ApiProcedure::Knock, &ProcedureHandler::processKnock},
    };
    for (const ProcedureStep &entry : steps) {
        if (entry.procedure == output.procedure())
            return (this->*entry.step)(output);
    }
    return true;
}

bool ProcedureHandler::processActivation(const ProcedureOutput &)
{
    if (!generateToken())
        return false;
    // Reached only with a token in the store, so a failed derivation leaves the machine GUID
    // setting alone.
    DeviceInfoProvider::storeCurrentMachineGuid();
    return true;
}

bool ProcedureHandler::processClientCountry(const ProcedureOutput &output)
{
    const QJsonObject reply = output.reply();
    if (reply.contains(ApiKeys::CountryPrefix))
        emit countryPrefix(reply.value(ApiKeys::CountryPrefix).toString());
    return true;
}

// Listeners hear this before the Success result, because steps run ahead of reportResult.
bool ProcedureHandler::processDeactivation(const ProcedureOutput &)
{
    emit userDeactivated();
    return true;
}

// The server gave this account a new user name; the program starts again under it once
// control is back in the event loop.
bool ProcedureHandler::processKnock(const ProcedureOutput &output)
{
    const QJsonObject reply = output.reply();
    // The tables require no reply keys for Knock, so the presence of NewData is tested here.
    if (reply.contains(ApiKeys::NewData)) {
        settings()->setSetting(ApiKeys::Username, reply.value(ApiKeys::NewData).toString());
        settings()->saveSettings();
    }
    // Requested after the save, so that the restarted program finds the new user name in the
    // store.
    RestartHook::request();
    return true;
}

// The session token: EToken decrypted with a key made of the hex digest of user name,
// client timestamp and client nonce, cut to the cipher's key length in hex characters.
bool ProcedureHandler::generateToken()
{
    // The values come from two exchanges: Register kept the client nonce and timestamp and its
    // reply supplied the methods, while the Activation reply supplied EToken, Iv and Username. One
    // missing value ends the derivation before anything is decrypted.
    QHash<QString, QString> values;
    for (const QString &key : kTokenSources) {
        QString value;
        if (!readSetting(key, value)) {
            ApiTrace::refused(ApiProcedure::Activation, QStringLiteral("no stored ") + key);
            return false;
        }
        values.insert(key, value);
    }
    bool tokenOk = false;
    bool ivOk = false;
    const QByteArray encrypted = strictBase64(values.value(ApiKeys::EToken), &tokenOk);
    const QByteArray iv = strictBase64(values.value(ApiKeys::Iv), &ivOk);
    if (!tokenOk || !ivOk) {
        ApiTrace::refused(ApiProcedure::Activation, QStringLiteral("token or IV is not Base64"));
        return false;
    }
    const QString encryptionMethod = values.value(ApiKeys::EncryptionMethod);
    // Joined without separators, in this order: "ann", "17" and "x9" give "ann17x9".
    const QByteArray seed = (values.value(ApiKeys::Username) + values.value(ApiKeys::ClientTimestamp)
                             + values.value(ApiKeys::ClientNonce)).toUtf8();
    // The hex characters themselves serve as the key. A SHA256 digest gives 64 of them; with a key
    // length of 32 the first 32 are used as 32 bytes, not converted back to 16.
    const QByteArray key = CryptoHelper::hash(seed, values.value(ApiKeys::HashMethod))
                                   .toHex()
                                   .left(CryptoHelper::keyLength(encryptionMethod));
    if (key.isEmpty())
        return false;
    const QByteArray plain = CryptoHelper::decryptString(encrypted, key, iv, encryptionMethod);
    // Text ends at the first zero byte, so decrypted bytes "abc", 0, 0 give the token "abc";
    // without a zero byte all of it is used.
    const int zero = plain.indexOf('\0');
    const QString token = QString::fromUtf8(zero < 0 ? plain : plain.left(zero));
    // An empty token would sign every later request with nothing but the body.
    if (token.isEmpty()) {
        ApiTrace::refused(ApiProcedure::Activation, QStringLiteral("the token derivation failed"));
        return false;
    }
    settings()->setSetting(ApiKeys::Token, token);
    settings()->saveSettings();
    return true;
}

// Reads the request that was sent, not the reply, and emits only when both fields were in its
// body.
void ProcedureHandler::reportSalamVariables(const ProcedureOutput &output)
{
    const QJsonObject packet = output.packet();
    if (output.procedure() != ApiProcedure::Salam || !packet.contains(ApiKeys::AuthValue)
        || !packet.contains(ApiKeys::EncryptionMethod))
        return;
    emit salamVariables(packet.value(ApiKeys::AuthValue).toString(),
                        packet.value(ApiKeys::EncryptionMethod).toString());
}

// ---- Sign-in checks ----

bool ProcedureHandler::userIsLoggedIn()
{
    // The name alone is not enough: saveOutputSettings stores it before the token is derived, so a
    // failed Activation can leave a name without a token.
    QString username;
    QString token;
    return readSetting(ApiKeys::Username, username) && !username.isEmpty()
            && readSetting(ApiKeys::Token, token) && !token.isEmpty();
}

