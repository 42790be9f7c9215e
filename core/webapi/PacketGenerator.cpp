/*
 * Builds the JSON body of a web-API request from the caller's inputs, the stored settings and
 * values made here, and signs it when it carries an auth value. The inputs map is the working set:
 * settings and generated fields are added to it, and the body then takes the keys its procedure
 * lists from it. The finished body goes to outputs beside the generated fields. The first step
 * that fails ends the build and may leave both maps half filled, so callers must go by the
 * returned bool. The settings store supplies the signing token and takes the kept values last.
 */
#include "webapi/PacketGenerator.h"

#include "platform/Logger.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DeviceInfoProvider.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/ProcedureTables.h"
#include "runtime/RandomString.h"
#include "runtime/RequestSigning.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kDefaultLanguage = QStringLiteral("FA");
const QString kNetType = QStringLiteral("wifi");
const QString kOsVersion = QStringLiteral("1");
const QString kTimestampFormat = QStringLiteral("UnixTimestamp");
const QStringList kHashMethods{QStringLiteral("SHA1"), QStringLiteral("SHA256"),
                               QStringLiteral("SHA512")};
const QStringList kEncryptionMethods{QStringLiteral("AES128CBC"), QStringLiteral("AES192CBC"),
                                     QStringLiteral("AES256CBC")};
constexpr int kNonceLength = 20;

bool readSetting(const QString &key, QString &value)
{
    return SettingsStore::instance()->getSetting(key, value);
}

// A value as the text a setting or a hash input takes: a JSON string gives its text,
// every other JSON type the empty text.
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// What one request build shares between its generated fields: the nonce and the
// timestamp are drawn once per build.
struct Run {
    ApiProcedure::Type procedure;
    // A reference to the live map, not a copy: a producer sees the fields made before its own, and
    // a Run must not outlive the call that was given the map.
    const QHash<QString, QJsonValue> &inputs;
    QString timestamp;
    QString nonce;
};

// Failed ends the whole build. NotGenerated does not: the field is left to the value inputs
// already holds for the key, and the body step fails if there is none.
enum class Outcome { Produced, NotGenerated, Failed };
using Producer = Outcome (*)(const Run &run, QJsonValue &value);

Outcome produced(QJsonValue &value, const QJsonValue &result)
{
    value = result;
    return Outcome::Produced;
}

Outcome verificationTokenField(const Run &run, QJsonValue &value)
{
    using namespace ApiKeys;
    // By now inputs holds the caller's values and the stored settings together, so each of the
    // five may come from either.
    for (const QString &key : {PinCode, ServerTimestamp, ServerNonce, PhoneNo, HashMethod}) {
        if (!run.inputs.contains(key)) {
            KLOG(Logger::Debug, QStringLiteral("key missing from input: ") + key);
            return Outcome::Failed;
        }
    }
    const QString token = PacketGenerator::verificationToken(
        textOf(run.inputs.value(PhoneNo)), textOf(run.inputs.value(PinCode)),
        textOf(run.inputs.value(ServerNonce)), textOf(run.inputs.value(ServerTimestamp)),
        textOf(run.inputs.value(HashMethod)));
    // An unknown hash method leaves no proof; the server could only refuse the code.
    if (token.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("unknown hash method for ") + VerificationToken);
        return Outcome::Failed;
    }
    return produced(value, token);
}

struct GeneratedField {
    // Holding the address means that setting up the table does not read the key's text, so it does
    // not depend on the key constants being constructed first.
    const QString *key;
    // A plain function pointer, so a lambda in the table cannot capture; whatever a producer needs
    // has to reach it through Run.
    Producer produce;
};

// The fields the client produces itself, in the order they are made; a field is made
// only when the procedure's body holds its key.
const GeneratedField kGeneratedFields[] = {
    {&ApiKeys::RequestId,
     [](const Run &, QJsonValue &value) {
         return produced(value, PacketGenerator::generateRequestId());
     }},
    {&ApiKeys::ClientNonce,
     [](const Run &run, QJsonValue &value) { return produced(value, run.nonce); }},
    {&ApiKeys::DeviceId,
     [](const Run &run, QJsonValue &value) {
         // Ending a session names the session's device, which the caller gives.
         if (run.procedure == ApiProcedure::DeactivateSession)
             return Outcome::NotGenerated;
         return produced(value, DeviceInfoProvider::getDeviceId());
     }},
    {&ApiKeys::ClientTimestamp,
     [](const Run &run, QJsonValue &value) { return produced(value, run.timestamp); }},
    {&ApiKeys::VerificationToken, verificationTokenField},
    {&ApiKeys::Language,
     [](const Run &, QJsonValue &value) {
         return produced(value, PacketGenerator::readLanguage());
     }},
    {&ApiKeys::AuthValue,
     [](const Run &, QJsonValue &value) { return produced(value, QString()); }},
    {&ApiKeys::HashMethods,
     [](const Run &, QJsonValue &value) {
         return produced(value, QJsonArray::fromStringList(kHashMethods));
     }},
    {&ApiKeys::EncryptionMethods,
     [](const Run &, QJsonValue &value) {
         return produced(value, QJsonArray::fromStringList(kEncryptionMethods));
     }},
    {&ApiKeys::NetType, [](const Run &, QJsonValue &value) { return produced(value, kNetType); }},
    {&ApiKeys::OSVersion,
     [](const Run &, QJsonValue &value) { return produced(value, kOsVersion); }},
    {&ApiKeys::ReportData,
     [](const Run &, QJsonValue &value) { return produced(value, QJsonObject()); }},
    {&ApiKeys::Format,
     [](const Run &, QJsonValue &value) { return produced(value, kTimestampFormat); }},
    {&ApiKeys::ContactList,
     [](const Run &run, QJsonValue &value) {
         // Only the own profile asks for the signed-in user; other lists come from the caller.
         if (run.procedure != ApiProcedure::UserProfile)
             return Outcome::NotGenerated;
         QString userName;
         readSetting(ApiKeys::Username, userName);
         return produced(value, QJsonArray{userName});
     }},
};

} // namespace

PacketGenerator::PacketGenerator()
{
    // Called for its side effect: it puts the default language into the store when none is there,
    // and the next line saves it.
    readLanguage();
    SettingsStore::instance()->saveSettings();
}

bool PacketGenerator::generatePacket(ApiProcedure::Type procedure,
                                     QHash<QString, QJsonValue> &inputs,
                                     QHash<QString, QJsonValue> &outputs)
{
    if (!completeFields(procedure, inputs, outputs)) {
        KLOG(Logger::Debug, QStringLiteral("completefields failed"));
        return false;
    }
    if (!generateOutputJson(procedure, inputs, outputs)) {
        KLOG(Logger::Debug, QStringLiteral("generateOutputJson failed"));
        return false;
    }
    // Comes last so that a request whose body could not be built or signed changes no kept
    // setting. When this step itself fails, outputs already holds a body, which must not be sent.
    if (!saveShouldBeKeptSettings(procedure, inputs)) {
        KLOG(Logger::Debug, QStringLiteral("Saving should be kept settings failed"));
        return false;
    }
    return true;
}

bool PacketGenerator::completeFields(ApiProcedure::Type procedure,
                                     QHash<QString, QJsonValue> &inputs,
                                     QHash<QString, QJsonValue> &outputs)
{
    // Must look at inputs before the next steps add to it; afterwards a stored or generated value
    // could pass for one the caller gave.
    if (!checkUserInputFields(procedure, inputs)) {
        KLOG(Logger::Debug, QStringLiteral("check for user input fields failed"));
        return false;
    }
    if (!insertSettingFields(procedure, inputs)) {
        KLOG(Logger::Debug, QStringLiteral("inserting setting fields failed"));
        return false;
    }
    // Runs after the settings are in, because the verification token is computed from values in
    // inputs. A generated field also replaces a setting or caller's value of the same key.
    if (!insertPGGeneratedFields(procedure, inputs, outputs)) {
        KLOG(Logger::Debug, QStringLiteral("insertingPGGeneratedFields failed"));
        return false;
    }
    return true;
}

bool PacketGenerator::checkUserInputFields(ApiProcedure::Type procedure,
                                           const QHash<QString, QJsonValue> &inputs)
{
    for (const QString &key : ProcedureTables::userInputFields(procedure)) {
        if (!inputs.contains(key)) {
            KLOG(Logger::Debug, QStringLiteral("userInputField %1 missing...").arg(key));
            return false;
        }
    }
    return true;
}

bool PacketGenerator::insertSettingFields(ApiProcedure::Type procedure,
                                          QHash<QString, QJsonValue> &inputs)
{
    for (const QString &key : ProcedureTables::settingFields(procedure)) {
        QString value;
        if (!readSetting(key, value)) {
            KLOG(Logger::Debug, QStringLiteral("reading settings failed at ") + key);
            return false;
        }
        // Replaces a value the caller gave under the same key: for these fields the store wins.
        inputs.insert(key, value);
    }
    return true;
}

bool PacketGenerator::insertPGGeneratedFields(ApiProcedure::Type procedure,
                                              QHash<QString, QJsonValue> &inputs,
                                              QHash<QString, QJsonValue> &outputs)
{
    const QStringList body = ProcedureTables::outputToSendFields(procedure);
    // Drawn afresh in each build, so a second call with the same maps replaces the old nonce and
    // timestamp instead of repeating them.
    const Run run{procedure, inputs, currentTimestamp(), randomString(kNonceLength)};
    for (const GeneratedField &field : kGeneratedFields) {
        // Skipping here also skips the producer's demands: a procedure without a verification
        // token in its body is not failed for lacking a pin code.
        if (!body.contains(*field.key))
            continue;
        QJsonValue value;
        switch (field.produce(run, value)) {
        case Outcome::Failed:
            return false;
        case Outcome::NotGenerated:
            // Leaves the switch only; the loop goes on with the next field.
            break;
        case Outcome::Produced:
            // Both maps need it: the body and the kept settings are read from inputs, while
            // outputs hands the value back to the caller.
            inputs.insert(*field.key, value);
            outputs.insert(*field.key, value);
            break;
        }
    }
    return true;
}

bool PacketGenerator::generateOutputJson(ApiProcedure::Type procedure,
                                         const QHash<QString, QJsonValue> &inputs,
                                         QHash<QString, QJsonValue> &outputs)
{
    const QStringList keys = ProcedureTables::outputToSendFields(procedure);
    QJsonObject request;
    for (const QString &key : keys) {
        const auto found = inputs.constFind(key);
        // Every key of the body must have a value by now; a body with a field left out is never
        // passed on.
        if (found == inputs.constEnd()) {
            KLOG(Logger::Debug, QStringLiteral("input missing: ") + key);
            return false;
        }
        request.insert(key, found.value());
    }
    // The token and the hash method are read from the store here, not from inputs, so a procedure
    // that signs needs both stored beforehand even if its table does not list them as setting
    // fields.
    if (keys.contains(ApiKeys::AuthValue)) {
        QString token;
        QString hashMethod;
        for (const auto &[key, value] : {std::pair{&ApiKeys::Token, &token},
                                         std::pair{&ApiKeys::HashMethod, &hashMethod}}) {
            if (!readSetting(*key, *value)) {
                KLOG(Logger::Debug, QStringLiteral("%1 missing").arg(*key));
                return false;
            }
        }
        // The signature cannot cover itself, so it is computed with the field present but empty.
        // The real value then replaces the blank in request alone; the AuthValue entries in inputs
        // and outputs stay empty.
        request.insert(ApiKeys::AuthValue, QString());
        const QString signature = jsonAuthValue(request, token, hashMethod);
        // An unsigned request would only be refused; it must not count as sent.
        if (signature.isEmpty()) {
            KLOG(Logger::Debug, QStringLiteral("unknown hash method ") + hashMethod);
            return false;
        }
        request.insert(ApiKeys::AuthValue, signature);
    }
    // The body is stored as a JSON object, not as text, under a key of its own beside the
    // generated fields.
    outputs.insert(ApiKeys::OutputToSend, request);
    return true;
}

bool PacketGenerator::saveShouldBeKeptSettings(ApiProcedure::Type procedure,
                                               const QHash<QString, QJsonValue> &inputs)
{
    const QStringList keys = ProcedureTables::shouldBeKeptSettings(procedure);
    // Kept values belong together (the token derivation reads them as one set), so none
    // is written unless all are there.
    for (const QString &key : keys) {
        if (!inputs.contains(key)) {
            KLOG(Logger::Debug, QStringLiteral("shouldBeKeptSetting not found: ") + key);
            return false;
        }
    }
    SettingsStore *store = SettingsStore::instance();
    for (const QString &key : keys)
        store->setSetting(key, textOf(inputs.value(key)));
    // One save after the loop writes the set together; it also runs when the procedure keeps
    // nothing.
    store->saveSettings();
    return true;
}

QString PacketGenerator::generateRequestId()
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // would call itself without end.
    return ::generateRequestId();
}

QString PacketGenerator::randomString(int length)
{
    // Qualified for the same reason as in generateRequestId.
    return ::randomString(length);
}

QString PacketGenerator::currentTimestamp()
{
    // Milliseconds, taken from ServerTime and not straight from the machine's clock, as decimal
    // text: 1700000000123 becomes "1700000000123", so the body carries a JSON string and not a
    // number.
    return QString::number(ServerTime::currentMSecsSinceEpoch());
}

QString PacketGenerator::readLanguage()
{
    QString language;
    if (readSetting(ApiKeys::Language, language))
        return language;
    // Sets the value without saving it; the constructor saves right after its own call. Later
    // calls then find the language in the store.
    SettingsStore::instance()->setSetting(ApiKeys::Language, kDefaultLanguage);
    return kDefaultLanguage;
}

QByteArray PacketGenerator::compactJson(const QJsonObject &object)
{
    // This and the signing functions below only forward, so the rules for the bytes that get
    // signed stay in RequestSigning and a change belongs there.
    return RequestSigning::compactJson(object);
}

QString PacketGenerator::authValue(const QByteArray &data, const QString &token,
                                   const QString &hashMethod)
{
    return RequestSigning::authValue(data, token, hashMethod);
}

QString PacketGenerator::jsonAuthValue(const QJsonObject &object, const QString &token,
                                       const QString &hashMethod)
{
    return RequestSigning::jsonAuthValue(object, token, hashMethod);
}

bool PacketGenerator::insertAuthValue(QJsonObject &object)
{
    // Takes the object by reference, as signedJson does, so the caller's own object may be
    // changed.
    return RequestSigning::insertAuthValue(object);
}

QByteArray PacketGenerator::signedJson(QJsonObject &object)
{
    return RequestSigning::signedJson(object);
}

QString PacketGenerator::verificationToken(const QString &phoneNumber, const QString &pinCode,
                                           const QString &serverNonce,
                                           const QString &serverTimestamp,
                                           const QString &hashMethod)
{
    // The order is part of the proof and differs from the parameters: the timestamp comes before
    // the nonce. Phone "100", pin "42", timestamp "7000" and nonce "ab" give "100427000ab", with
    // no separators.
    const QString proof = phoneNumber + pinCode + serverTimestamp + serverNonce;
    // Lower-case hex, two characters a byte, so SHA256's 32 bytes give 64 characters. An empty
    // hash gives an empty text, which verificationTokenField takes as failure.
    return QString::fromLatin1(CryptoHelper::hash(proof.toUtf8(), hashMethod).toHex());
}

QString PacketGenerator::clientVersion()
{
    return Globals::clientVersionText();
}
