#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QString>

class TestHttpServer;

// The service's web API as the test server plays it: sign-in ("register/", "activation/",
// "ivrRequest/", which tells the pending code again) with a real encrypted token,
// "client_country/", "algorithm/", "salam/", and every signed procedure checked against the
// issued token and answered with its reply keys. Scripted replies queued on the server still
// come first. Owned by the test; uses the server given.
class WebApiTestService : public QObject
{
    Q_OBJECT

public:
    // A signed request whose signature does not check out gets this result code.
    static constexpr int kBadSignature = 311;
    // An activation with a wrong code gets this result code.
    static constexpr int kWrongActivationCode = 311;
    // A sign-in step for a number that has none under way, or without one.
    static constexpr int kInvalidMobileNumber = 330;

    explicit WebApiTestService(TestHttpServer *server, QObject *parent = nullptr);

    void setPinCode(const QString &pinCode) { this->pinCode = pinCode; }
    void setUsername(const QString &username) { this->username = username; }
    void setToken(const QString &token) { this->token = token; }
    // "SHA1", "SHA256" or "SHA512", and "AES128CBC", "AES192CBC" or "AES256CBC".
    void setMethods(const QString &hashMethod, const QString &encryptionMethod);

    // The chat servers "salam/" hands out, in the wire form of its "Servers". The
    // "Password" of an entry whose "EncryptionMode" is "encrypted" is given in the clear
    // here and encrypted for each request as the client expects: AES-CBC by the request's
    // "EncryptionMethod", keyed by its "AuthValue", under a fresh "Iv".
    void setChatServers(const QJsonArray &servers) { chatServers = servers; }
    int salamReplies() const { return salamCount; }

    // Another account of the service: a sign-in with exactly this phone number signs in as
    // it (any other number as the issued user), its requests are signed with its own
    // token, and "salam/" names its own chat servers.
    void addAccount(const QString &phoneNo, const QString &username, const QString &token,
                    const QJsonArray &chatServers);
    // A fresh five-digit code for each sign-in instead of the set one, told by
    // `pinCodeIssued`.
    void setFreshPinCodes(bool fresh) { freshPinCodes = fresh; }
    // The account that signed a request body; empty when no account did.
    QString signerOf(const QJsonObject &body) const;
    // The token of an account of the service; empty for an unknown one.
    QString tokenOf(const QString &username) const;

    // The issued user's signed-in devices "Sessions/List/" answers, in the wire form of its
    // "Sessions"; "Sessions/Terminate/" takes the one whose "Id" (or "ID") is the request's
    // "DeviceId" out of the signer's list. Each accepted activation adds the device it came
    // from (its "DeviceId", its platform and program from the request's User-Agent) as the
    // account's online session, the others going offline; the online one is last online at
    // each list.
    void setSessions(const QJsonArray &list) { sessionsByAccount.insert(username, list); }
    QJsonArray currentSessions() const { return sessionsByAccount.value(username); }
    // Every account's sessions as JSON, and the sessions made those such JSON names; false,
    // keeping the sessions, for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);

    QString issuedToken() const { return token; }
    QString issuedUsername() const { return username; }
    int signedRequestsAccepted() const { return accepted; }
    int signedRequestsRefused() const { return refused; }
    // Whether a request body is signed by the issued user with the issued token; other
    // services of the test server check their requests with it.
    bool signatureHolds(const QJsonObject &body) const;

signals:
    void pinCodeIssued(const QString &phoneNo, const QString &pinCode);

public:

    // A reply body: the object with "ResultCode" and its "ResultMessage" added.
    static QJsonObject withResult(QJsonObject object, int code);
    // The lowercase hex digest of data by the named hash; empty for an unknown name.
    static QByteArray hexDigest(const QByteArray &data, const QString &hashMethod);
    // AES-CBC with the key size of the named cipher; empty when it cannot be done.
    static QByteArray encrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv,
                              const QString &encryptionMethod);
    static int keyLength(const QString &encryptionMethod);
    // Letters and digits from the system's random source (nonces, passwords, tokens).
    static QString randomText(int length);

private:
    ScriptedReply registerReply(const RecordedRequest &request);
    ScriptedReply activationReply(const RecordedRequest &request);
    ScriptedReply voiceCallReply(const RecordedRequest &request);
    ScriptedReply signedReply(const RecordedRequest &request);
    ScriptedReply salamReply(const QJsonObject &body);
    ScriptedReply sessionsReply(const QString &signer);
    ScriptedReply terminateReply(const QJsonObject &body, const QString &signer);
    // The device of a sign-in becomes the account's online session.
    void addSession(const QString &account, const QString &deviceId, const QByteArray &userAgent);

    struct Account {
        QString phoneNo;
        QString username;
        QString token;
        QJsonArray chatServers;
    };
    // What a "register/" exchanged, which the "activation/" of the same number checks.
    struct PendingSignIn {
        QString serverNonce;
        QString serverTimestamp;
        QString clientNonce;
        QString clientTimestamp;
        QString pinCode;
        QString deviceId;
        QByteArray userAgent;
    };
    // The issued user, then the added accounts.
    QList<Account> accounts() const;
    Account accountForNumber(const QString &phoneNo) const;
    QJsonArray chatServersOf(const QString &signer) const;

    QString pinCode = QStringLiteral("12345");
    QString username = QStringLiteral("u_test");
    QString token = QStringLiteral("T0k3n-issued-by-the-test-server-0001");
    QString hashMethod = QStringLiteral("SHA256");
    QString encryptionMethod = QStringLiteral("AES256CBC");
    QHash<QString, PendingSignIn> pending;
    QList<Account> otherAccounts;
    bool freshPinCodes = false;
    QJsonArray chatServers;
    // By account.
    QHash<QString, QJsonArray> sessionsByAccount;
    int salamCount = 0;
    int accepted = 0;
    int refused = 0;
};
