/*
 * Plays the sign-in procedures and the signed web API for the test server. /register/ stores a
 * pending sign-in for a number, /activation/ checks a digest over its code and returns the
 * account's token encrypted, and the client then signs its requests with that token. Requests
 * without a route reach signedReply(), which verifies the signature before it picks a reply.
 * Successful activations also add to the session lists that the session procedures read and
 * change. Pending sign-ins, accounts, sessions and counters are all members of the one service
 * object.
 */
#include "testserver/WebApiTestService.h"

#include "testserver/TestHttpServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kResultMessage = QStringLiteral("ResultMessage");
const QString kAuthValue = QStringLiteral("AuthValue");
const QString kUsername = QStringLiteral("Username");
const QString kPhoneNo = QStringLiteral("PhoneNo");
const QString kDeviceId = QStringLiteral("DeviceId");
const QString kClientNonce = QStringLiteral("ClientNonce");
const QString kClientTimestamp = QStringLiteral("ClientTimestamp");
const QString kVerificationToken = QStringLiteral("VerificationToken");
const char kSalamPath[] = "/salam/";
const char kSessionsPath[] = "/Sessions/List/";
const char kTerminatePath[] = "/Sessions/Terminate/";
const QString kSessions = QStringLiteral("Sessions");
const QString kSessionId = QStringLiteral("Id");
const QString kSessionIdUpper = QStringLiteral("ID");
const QString kOnlineStatus = QStringLiteral("OnlineStatus");
const QString kLastOnlineTime = QStringLiteral("LastOnlineTime");
const QString kOnline = QStringLiteral("1");
const QString kOffline = QStringLiteral("0");
const QByteArray kUserAgentHeader = "User-Agent";
const QString kServers = QStringLiteral("Servers");
const QString kSinceLastConnection = QStringLiteral("SinceLastConnection");
const QString kPassword = QStringLiteral("Password");
const QString kIv = QStringLiteral("Iv");
const QString kEncryptionMode = QStringLiteral("EncryptionMode");
const QString kEncrypted = QStringLiteral("encrypted");
// CBC takes an IV of one AES block, 16 bytes, whatever the key length.
constexpr int kIvLength = 16;

// Entries are tried in table order by path prefix, so a longer prefix must stand before a shorter
// one that it begins with.
struct SampleReply {
    const char *pathPrefix;
    const char *json;   // the keys a successful reply of that path carries
    const char *echoed = nullptr;   // a key the reply names as the request did
};

// Successful replies of the signed procedures that must carry keys, by path.
const SampleReply kSampleReplies[] = {
    {"/card/", R"({"Username":"u_test","Credit":"0"})"},
    {"/salam/", R"({"Servers":[{"Host":"127.0.0.1","Port":5222,"Type":"tls"}],"SinceLastConnection":"0"})"},
    {"/GAPI/channels/archive/JSON", R"({"MessagesCount":0,"Messages":[]})"},
    {"/GAPI/channels/newMessages/JSON", R"({"MessagesCount":0,"Messages":[]})"},
    {"/GAPI/channels/list/", R"({"ChannelsCount":0,"Channels":[]})"},
    // The channel is made under the id the user chose.
    {"/GAPI/channels/create/", "{}", "ChannelID"},
    {"/like/get/", R"({"MessagesLikeCount":[]})"},
    {"/lastseen/", R"({"LastSeen":"0"})"},
    {"/contacts/syncall/", R"({"Members":[]})"},
    {"/contacts/syncchanges/", R"({"Members":[]})"},
    {"/messagevisits/store/", R"({"MessagesData":{}})"},
    {"/messagevisits/get/", R"({"MessagesData":{}})"},
    {"/landing/getlanding/", R"({"LandingPageId":"1","Rows":[]})"},
    {"/landing/getCategoryItems/", R"({"Title":"t","CategoryId":"1","Image":"","Items":[]})"},
};

const char kClientCountry[] = R"({"CountryCode":"IR","CountryPrefix":"98"})";

// The cipher is held as a function pointer because OpenSSL hands out its cipher descriptions
// through calls.
struct CipherInfo {
    const char *name;
    int keyLength;
    const EVP_CIPHER *(*cipher)();
};

const CipherInfo kCiphers[] = {
    {"AES128CBC", 16, EVP_aes_128_cbc},
    {"AES192CBC", 24, EVP_aes_192_cbc},
    {"AES256CBC", 32, EVP_aes_256_cbc},
};

// Names match exactly, case included; an unknown name gives null, which keyLength() and encrypt()
// both handle.
const CipherInfo *cipherInfo(const QString &name)
{
    for (const CipherInfo &info : kCiphers) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

QByteArray randomBytes(int length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

WebApiTestService::WebApiTestService(TestHttpServer *server, QObject *parent)
    : QObject(parent)
{
    // The handlers capture `this`, so the service must live for as long as the server may call
    // them.
    server->setRoute("/register/", [this](const RecordedRequest &r) { return registerReply(r); });
    server->setRoute("/activation/", [this](const RecordedRequest &r) { return activationReply(r); });
    server->setRoute("/ivrRequest/", [this](const RecordedRequest &r) { return voiceCallReply(r); });
    // This reply never changes, so it is built once here rather than on each request.
    server->setRoute("/client_country/",
                     ScriptedReply::json(withResult(QJsonDocument::fromJson(kClientCountry).object(), 200)));
    // Built on each request, so that a later setMethods() shows in the answer.
    server->setRoute("/algorithm/", [this](const RecordedRequest &) {
        return ScriptedReply::json(withResult({{QStringLiteral("HashMethod"), hashMethod},
                                               {QStringLiteral("EncryptionMethod"), encryptionMethod}},
                                              200));
    });
    server->setFallback([this](const RecordedRequest &r) { return signedReply(r); });
}

QString WebApiTestService::randomText(int length)
{
    // 26 + 26 + 10 gives 62 characters; bounded(62) yields 0 to 61, so the terminating null is
    // never picked.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return text;
}

// Works on its own copy and overwrites both result keys if they are there already. The code goes
// into the JSON only; the HTTP status stays with the reply that carries it.
QJsonObject WebApiTestService::withResult(QJsonObject object, int code)
{
    object.insert(kResultCode, code);
    object.insert(kResultMessage, code == 200 ? QStringLiteral("OK") : QStringLiteral("Refused"));
    return object;
}

// activationReply() reads the methods in force when it runs, not those announced at registration,
// so set them before a sign-in starts and not halfway through it.
void WebApiTestService::setMethods(const QString &hashMethod, const QString &encryptionMethod)
{
    this->hashMethod = hashMethod;
    this->encryptionMethod = encryptionMethod;
}

void WebApiTestService::addAccount(const QString &phoneNo, const QString &username, const QString &token,
                                   const QJsonArray &chatServers)
{
    otherAccounts.append(Account{phoneNo, username, token, chatServers});
}

QList<WebApiTestService::Account> WebApiTestService::accounts() const
{
    // The main account comes first and has no number; accountForNumber() relies on that place for
    // its default.
    return QList<Account>{Account{QString(), username, token, chatServers}} + otherAccounts;
}

QJsonArray WebApiTestService::chatServersOf(const QString &signer) const
{
    for (const Account &account : accounts()) {
        if (account.username == signer)
            return account.chatServers;
    }
    return {};
}

WebApiTestService::Account WebApiTestService::accountForNumber(const QString &phoneNo) const
{
    for (const Account &account : otherAccounts) {
        if (account.phoneNo == phoneNo)
            return account;
    }
    // A number without an account of its own signs in as the main account. The value is copied
    // into the result before the temporary list goes away.
    return accounts().constFirst();
}

ScriptedReply WebApiTestService::registerReply(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    const QString phoneNo = body.value(kPhoneNo).toString();
    PendingSignIn signIn;
    signIn.clientNonce = body.value(kClientNonce).toString();
    signIn.clientTimestamp = body.value(kClientTimestamp).toString();
    // The two client values are required because activationReply() derives the token's encryption
    // key from them.
    if (phoneNo.isEmpty() || signIn.clientNonce.isEmpty() || signIn.clientTimestamp.isEmpty())
        return ScriptedReply::json(withResult({}, kInvalidMobileNumber));
    signIn.serverNonce = randomText(16);
    signIn.serverTimestamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The upper bound is exclusive, so a fresh code runs from 10000 to 99999 and has five digits.
    signIn.pinCode = freshPinCodes ? QString::number(QRandomGenerator::system()->bounded(10000, 100000)) : pinCode;
    signIn.deviceId = body.value(kDeviceId).toString();
    signIn.userAgent = request.header(kUserAgentHeader);
    // Registering a number again replaces its pending sign-in, so the earlier nonces no longer
    // count, nor does an earlier fresh code.
    pending.insert(phoneNo, signIn);
    // The reply does not carry the code; a listener learns a fresh one from this signal, which is
    // emitted before the reply is returned.
    if (freshPinCodes)
        emit pinCodeIssued(phoneNo, signIn.pinCode);
    return ScriptedReply::json(withResult({{kPhoneNo, phoneNo},
                                           {kDeviceId, body.value(kDeviceId).toString()},
                                           {QStringLiteral("ServerNonce"), signIn.serverNonce},
                                           {QStringLiteral("ServerTimestamp"), signIn.serverTimestamp},
                                           {QStringLiteral("HashMethod"), hashMethod},
                                           {QStringLiteral("EncryptionMethod"), encryptionMethod}},
                                          200));
}

// The code of the number's pending sign-in, told again as a voice call would tell it; a
// number no sign-in waits for is refused.
ScriptedReply WebApiTestService::voiceCallReply(const RecordedRequest &request)
{
    const QString phoneNo = request.json().value(kPhoneNo).toString();
    const auto found = pending.constFind(phoneNo);
    if (phoneNo.isEmpty() || found == pending.constEnd())
        return ScriptedReply::json(withResult({}, kInvalidMobileNumber));
    if (freshPinCodes)
        emit pinCodeIssued(phoneNo, found->pinCode);
    return ScriptedReply::json(withResult({}, 200));
}

ScriptedReply WebApiTestService::activationReply(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    const QString phoneNo = body.value(kPhoneNo).toString();
    const auto found = pending.constFind(phoneNo);
    if (found == pending.constEnd())
        return ScriptedReply::json(withResult({}, kWrongActivationCode));
    // This refers into `pending`, so nothing below may insert into or remove from that table while
    // it is in use.
    const PendingSignIn &signIn = *found;
    // The client must join the same four values in this order, without separators: number, code,
    // server timestamp, server nonce. The last two are the ones registerReply() sent.
    const QByteArray expected = hexDigest(
            (phoneNo + signIn.pinCode + signIn.serverTimestamp + signIn.serverNonce).toUtf8(), hashMethod);
    // An unknown hash method gives an empty digest; without the first test, a request with no
    // token would match it.
    if (expected.isEmpty() || body.value(kVerificationToken).toString().toUtf8() != expected)
        return ScriptedReply::json(withResult({}, kWrongActivationCode));
    const Account account = accountForNumber(phoneNo);
    // The key is the leading hex characters of the digest used as bytes, not the decoded digest.
    // With SHA256 and AES256CBC, the first 32 of 64 characters make the 32-byte key. The client
    // can compute it too: it sent the timestamp and nonce, and the reply names the account.
    const QByteArray key = hexDigest((account.username + signIn.clientTimestamp + signIn.clientNonce).toUtf8(), hashMethod)
                                   .left(keyLength(encryptionMethod));
    const QByteArray iv = randomBytes(kIvLength);
    const QByteArray encrypted = encrypt(account.token.toUtf8(), key, iv, encryptionMethod);
    // The session goes under the account's name, which is the name signerOf() returns for later
    // signed requests.
    addSession(account.username, signIn.deviceId, signIn.userAgent);
    return ScriptedReply::json(withResult({{kUsername, account.username},
                                           {QStringLiteral("EToken"), QString::fromLatin1(encrypted.toBase64())},
                                           {QStringLiteral("Iv"), QString::fromLatin1(iv.toBase64())}},
                                          200));
}

ScriptedReply WebApiTestService::signedReply(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    // An unsigned request gets a real HTTP 404 and touches neither counter. A bad signature below
    // is answered with a result code inside a JSON body instead.
    if (!body.contains(kAuthValue))
        return ScriptedReply::raw("no such procedure", 404);
    if (!signatureHolds(body)) {
        ++refused;
        return ScriptedReply::json(withResult({}, kBadSignature));
    }
    ++accepted;
    // Accounts without chat servers of their own fall through to the fixed /salam/ entry in the
    // sample table.
    if (request.path.startsWith(kSalamPath) && !chatServersOf(signerOf(body)).isEmpty())
        return salamReply(body);
    if (request.path.startsWith(kSessionsPath))
        return sessionsReply(signerOf(body));
    if (request.path.startsWith(kTerminatePath))
        return terminateReply(body, signerOf(body));
    for (const SampleReply &sample : kSampleReplies) {
        if (!request.path.startsWith(sample.pathPrefix))
            continue;
        QJsonObject reply = QJsonDocument::fromJson(sample.json).object();
        // If the request lacks the key, value() is undefined, and inserting that leaves the key
        // out of the reply.
        if (sample.echoed)
            reply.insert(QLatin1String(sample.echoed), body.value(QLatin1String(sample.echoed)));
        return ScriptedReply::json(withResult(reply, 200));
    }
    // Any other path with a good signature succeeds with just the result keys.
    return ScriptedReply::json(withResult({}, 200));
}

ScriptedReply WebApiTestService::salamReply(const QJsonObject &body)
{
    ++salamCount;
    // The client decrypts by the method its request named.
    const QString method = body.value(QStringLiteral("EncryptionMethod")).toString();
    // The key is the start of the request's own signature text: AES128CBC takes its first 16
    // characters. Both sides hold that text, so no key has to be sent.
    const QByteArray key = body.value(kAuthValue).toString().toUtf8().left(keyLength(method));
    QJsonArray servers;
    const QJsonArray chatServers = chatServersOf(signerOf(body));
    for (const QJsonValue &value : chatServers) {
        // A copy is changed, so the account keeps its plain password and the next request can
        // encrypt it again under another key.
        QJsonObject server = value.toObject();
        if (server.value(kEncryptionMode).toString() == kEncrypted) {
            // Each server gets its own IV, sent beside its password; entries that do not ask for
            // encryption go out unchanged.
            const QByteArray iv = randomBytes(kIvLength);
            const QByteArray encrypted = encrypt(server.value(kPassword).toString().toUtf8(), key, iv, method);
            server.insert(kPassword, QString::fromLatin1(encrypted.toBase64()));
            server.insert(kIv, QString::fromLatin1(iv.toBase64()));
        }
        servers.append(server);
    }
    return ScriptedReply::json(withResult({{kServers, servers}, {kSinceLastConnection, QStringLiteral("0")}}, 200));
}

void WebApiTestService::addSession(const QString &account, const QString &deviceId, const QByteArray &userAgent)
{
    // "<program>_<version>_<system>_<system version>_<device id>", as the client names itself.
    const QStringList agent = QString::fromUtf8(userAgent).split(QLatin1Char('_'));
    // The device id at the end is not needed here, so four parts are enough.
    // "App_1.2_Windows_10_abc" gives the model "App 1.2" and the platform "Windows 10"; with fewer
    // parts the whole text becomes the model and the platform stays empty.
    const bool named = agent.size() >= 4;
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    // operator[] makes an empty list for an account's first session. The reference is written back
    // at the end, after the new list is complete.
    QJsonArray &list = sessionsByAccount[account];
    QJsonArray kept;
    for (const QJsonValue &value : qAsConst(list)) {
        QJsonObject session = value.toObject();
        // A device that signs in again replaces its old entry instead of appearing twice. Sessions
        // without an id cannot be told apart, so they are all kept.
        if (session.value(kSessionId).toString() == deviceId && !deviceId.isEmpty())
            continue;
        // Every earlier session goes offline, which leaves the new one as the only session marked
        // online.
        session.insert(kOnlineStatus, kOffline);
        kept.append(session);
    }
    kept.append(QJsonObject{{kSessionId, deviceId},
                            {QStringLiteral("Platform"), named ? agent.at(2) + QLatin1Char(' ') + agent.at(3) : QString()},
                            {QStringLiteral("Model"), named ? agent.at(0) + QLatin1Char(' ') + agent.at(1)
                                                            : QString::fromUtf8(userAgent)},
                            {QStringLiteral("LastIP"), QStringLiteral("127.0.0.1")},
                            {kLastOnlineTime, now},
                            {kOnlineStatus, kOnline},
                            {QStringLiteral("CreateTime"), now}});
    list = kept;
}

ScriptedReply WebApiTestService::sessionsReply(const QString &signer)
{
    // The asking device is online now.
    QJsonArray &list = sessionsByAccount[signer];
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject session = list.at(i).toObject();
        // Only sessions already marked online get a new time; offline ones keep the moment they
        // were last seen.
        if (session.value(kOnlineStatus).toString() == kOnline && session.contains(kLastOnlineTime)) {
            session.insert(kLastOnlineTime, QString::number(QDateTime::currentSecsSinceEpoch()));
            // at() returned a copy, so the changed session has to be put back into the list.
            list.replace(i, session);
        }
    }
    return ScriptedReply::json(withResult({{kSessions, list}}, 200));
}

ScriptedReply WebApiTestService::terminateReply(const QJsonObject &body, const QString &signer)
{
    const QString id = body.value(kDeviceId).toString();
    QJsonArray &list = sessionsByAccount[signer];
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject session = list.at(i).toObject();
        // addSession() writes "Id"; the second spelling also finds sessions that reached the list
        // in another form, such as restored ones.
        if (session.value(kSessionId).toString() == id || session.value(kSessionIdUpper).toString() == id) {
            list.removeAt(i);
            // Returning at once ends the loop right after the removal, so the shifted indexes are
            // never used. Only the first match goes.
            return ScriptedReply::json(withResult({}, 200));
        }
    }
    // This 404 is the result code in the JSON body; the HTTP status is still 200.
    return ScriptedReply::json(withResult({}, 404));
}

// The result nests the lists by account, as {"Sessions": {"<account>": [...]}}. Accounts, pending
// sign-ins and counters are not part of it.
QJsonObject WebApiTestService::keptState() const
{
    QJsonObject kept;
    for (auto it = sessionsByAccount.cbegin(); it != sessionsByAccount.cend(); ++it)
        kept.insert(it.key(), it.value());
    return QJsonObject{{kSessions, kept}};
}

bool WebApiTestService::restoreKeptState(const QJsonObject &state)
{
    // Checked before anything is cleared, so a state of the wrong shape leaves the present
    // sessions alone.
    if (!state.value(kSessions).isObject())
        return false;
    sessionsByAccount.clear();
    const QJsonObject kept = state.value(kSessions).toObject();
    // Restoring replaces all sessions rather than merging them; a value that is not an array
    // becomes an empty list.
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it)
        sessionsByAccount.insert(it.key(), it.value().toArray());
    return true;
}

QString WebApiTestService::tokenOf(const QString &username) const
{
    for (const Account &account : accounts()) {
        // An empty name must never find a token, even when an account has an empty username.
        if (account.username == username && !username.isEmpty())
            return account.token;
    }
    return QString();
}

bool WebApiTestService::signatureHolds(const QJsonObject &body) const
{
    return !signerOf(body).isEmpty();
}

// Finds the account whose token signed the body, or returns an empty string. The signed text is
// the body as compact JSON with AuthValue present but empty, followed by the token. QJsonObject
// writes its keys in sorted order, so the order on the wire does not matter, but the client must
// sign that same sorted, compact form.
QString WebApiTestService::signerOf(const QJsonObject &body) const
{
    const QString signer = body.value(kUsername).toString();
    for (const Account &account : accounts()) {
        // The loop goes on after a mismatch, so accounts that share a username are each tried with
        // their own token.
        if (account.username != signer || signer.isEmpty())
            continue;
        QJsonObject unsigned_ = body;
        unsigned_.insert(kAuthValue, QString());
        const QByteArray text = QJsonDocument(unsigned_).toJson(QJsonDocument::Compact);
        // The hash method is the one the request names, so setMethods() does not change how
        // signatures are checked.
        const QByteArray expected = hexDigest(text + account.token.toUtf8(),
                                              body.value(QStringLiteral("HashMethod")).toString());
        // An unknown hash method yields an empty digest, which must not count as equal to an empty
        // AuthValue.
        if (!expected.isEmpty() && body.value(kAuthValue).toString().toUtf8() == expected)
            return signer;
    }
    return QString();
}

// Returns lower-case hex: 40 characters for SHA1, 64 for SHA256, 128 for SHA512. Callers compare
// it as text, so a client that sends upper-case hex is refused.
QByteArray WebApiTestService::hexDigest(const QByteArray &data, const QString &hashMethod)
{
    static const QHash<QString, QCryptographicHash::Algorithm> algorithms{
        {QStringLiteral("SHA1"), QCryptographicHash::Sha1},
        {QStringLiteral("SHA256"), QCryptographicHash::Sha256},
        {QStringLiteral("SHA512"), QCryptographicHash::Sha512},
    };
    const auto found = algorithms.constFind(hashMethod);
    if (found == algorithms.constEnd())
        return {};
    return QCryptographicHash::hash(data, *found).toHex();
}

int WebApiTestService::keyLength(const QString &encryptionMethod)
{
    const CipherInfo *info = cipherInfo(encryptionMethod);
    // Zero for an unknown method makes the callers cut an empty key, which encrypt() then turns
    // down.
    return info ? info->keyLength : 0;
}

QByteArray WebApiTestService::encrypt(const QByteArray &plain, const QByteArray &key,
                                      const QByteArray &iv, const QString &encryptionMethod)
{
    const CipherInfo *info = cipherInfo(encryptionMethod);
    // OpenSSL gets bare pointers and reads as many bytes as the cipher needs, so the lengths must
    // be right before the call.
    if (!info || key.size() != info->keyLength || iv.size() != 16)
        return {};
    // The deleter frees the context on every way out, the failing ones included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                           EVP_CIPHER_CTX_free);
    // Padding adds 1 to 16 bytes, so one extra block is always enough room.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int tail = 0;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    // The final call writes the padded last block right behind what the update wrote, so the order
    // is fixed and `written` must be known by then.
    if (!context || EVP_EncryptInit_ex(context.get(), info->cipher(), nullptr, keyBytes, ivBytes) != 1
        || EVP_EncryptUpdate(context.get(), outBytes, &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()),
                             plain.size()) != 1
        || EVP_EncryptFinal_ex(context.get(), outBytes + written, &tail) != 1)
        return {};
    // For 20 bytes of input the buffer holds 36; the update writes 16 and the final call 16, so it
    // is cut to 32. Input of exactly 16 bytes also gives 32, since padding is always added.
    out.resize(written + tail);
    return out;
}
