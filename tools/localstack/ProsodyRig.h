#pragma once

#include "localstack/PortReservation.h"
#include "model/message/BotAddress.h"

#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

class TestPki;

// A private prosody chat server on loopback for the tests of the messaging layer and the
// local service stack: its own configuration and data in a temporary folder (or a given one,
// whose certificate, accounts and rosters stay between runs), free ports for STARTTLS ("tls") and direct
// TLS ("tls2"), a certificate made at run time, the modules the client uses and a room
// component with unlocked rooms. One per test executable (CTest runs executables in
// parallel); keep it as a member of the test object so that it is stopped, and its process
// reaped, when the tests end, also after a failure. Run as root, the server runs as the
// prosody user. Main thread only.
class ProsodyRig
{
public:
    ProsodyRig();
    // Keeps its configuration, certificate and data in `folder`, which it makes when missing
    // and never removes; a later rig on the folder listens on the same ports when they are
    // free (a client keeps the chat server's record it was given), on other free ones else.
    explicit ProsodyRig(const QString &folder);
    ~ProsodyRig();
    ProsodyRig(const ProsodyRig &) = delete;
    ProsodyRig &operator=(const ProsodyRig &) = delete;

    // From the next configuration on, the server appends every message it routes to `path`
    // as a line of JSON (the chat server's own record, from which the local stack's test
    // server answers the chat archives); none is recorded unless set.
    void setMessageRecord(const QString &path);
    // The file the service appends its notices to, one line of JSON each, which the server
    // sends from its own address (see `ServiceNotices`); known once the rig has its folder
    // (a kept rig at once, another from `configure` on).
    QString serviceNoticesPath() const;
    // Picks the ports and writes the configuration and certificate without starting the
    // server (`start` does it when not done yet); false, with `errorString`, when it failed.
    bool configure();
    // In a kept folder: makes the certificate (when missing or running out) for `configure`
    // to find. Touches nothing else of the rig, so it may run on another thread while this
    // one goes on; false, with the reason in `error`, when it failed.
    bool makeCertificate(QString *error) const;
    // Writes the configuration, starts the server and waits until both ports listen.
    // False, with `errorString`, when any step failed. After `stop` it starts the same
    // server again: same ports, accounts and certificate.
    bool start();
    // `start` without the wait: the server is starting when it returns true; `listens`
    // tells when it is up. When it does not come up, `startFailure` stops it and says why.
    bool launch();
    bool listens() const;
    QString startFailure();
    // Stops the server (also a paused one) and waits for its process to end.
    void stop();
    bool isRunning() const;

    // The largest stanza the server takes from a signed-in client, in bytes: prosody's own
    // default (256 KiB) unless set before the configuration is written, as a server with a
    // larger limit has it.
    void setStanzaSizeLimit(int bytes) { m_stanzaSizeLimit = bytes; }
    // Whether the server keeps the messages for an account that is away, and the ones its
    // last connection did not acknowledge, to hand them over at its next connection; off
    // unless set before the configuration is written.
    void setOfflineStorage(bool keeps) { m_offlineStorage = keeps; }

    // Makes an account (or sets its password) in the server's storage, on the chat host
    // unless `host` names another of the server's hosts (`botHost`); also while it runs.
    bool addAccount(const QString &user, const QString &password, const QString &host = QString());
    // Whether the server's storage holds the account (made by an earlier run in a kept
    // folder).
    bool hasAccount(const QString &user, const QString &host = QString()) const;
    // Puts each user in the other's roster with the subscription "both" (what last activity
    // needs), written into the server's storage; call it before either user signs in.
    bool addMutualSubscription(const QString &user, const QString &other);

    // A silent server: the process stopped (SIGSTOP) and continued (SIGCONT).
    bool pause();
    bool resume();

    QString host() const;
    QString roomHost() const;
    // The second virtual host, where bot accounts live: the client's own bot domain (as
    // the process has it when the rig is made), so that a client reaches the rig's bots
    // without a setting of its own.
    QString botHost() const;
    quint16 starttlsPort() const { return m_starttlsPort.port(); }
    quint16 directTlsPort() const { return m_directTlsPort.port(); }
    // The certificate the server presents, and its DER file (in a kept folder known, though
    // maybe not made yet, before the start).
    QSslCertificate certificate() const { return m_certificate; }
    QString certificateDerPath() const;

    // One chat-server entry of a "Salam" reply naming this server: "chat" over "tls"
    // (STARTTLS) or "tls2" (direct TLS) on loopback, the account, and "encrypted" or
    // "plain" as `encryptionMode` (the test server encrypts an "encrypted" password).
    QJsonObject serverRecord(const QString &user, const QString &password, const QString &protocol = QStringLiteral("tls"),
                             const QString &encryptionMode = QStringLiteral("encrypted")) const;

    QString folder() const { return m_folder; }
    // The server's process id while it runs; 0 otherwise.
    qint64 processId() const { return m_server.processId(); }

    QString errorString() const { return m_error; }
    // The server's warnings and errors so far, for a failing test's message.
    QString serverLog() const;

private:
    bool makeFolder();
    bool writeConfiguration();
    bool writeRecordModule();
    bool writeNoticesModule();
    // Writes the server module `name` (mod_<name>.lua) into the folder's plugins.
    bool writeModule(const QString &name, const QByteArray &text);
    QStringList commandPrefix() const;
    bool fail(const QString &what);
    bool writeRoster(const QString &user);
    // One record of the server's file storage (`store` "accounts", "roster"...), as Lua.
    QString storePath(const QString &store, const QString &user, const QString &host) const;
    bool writeStore(const QString &store, const QString &user, const QString &host, const QString &record);

    QString m_folder;
    bool m_kept = false;
    std::unique_ptr<TestPki> m_keptPki;
    QString m_certificateDer;
    const QString m_botHost = BotAddress::botDomain();
    QSslCertificate m_certificate;
    // Held from the configuration on: nobody else takes them before the server listens, nor
    // while it is stopped.
    PortReservation m_starttlsPort;
    PortReservation m_directTlsPort;
    QHash<QString, QStringList> m_rosters;
    QString m_recordPath;
    QProcess m_server;
    QString m_error;
    bool m_configured = false;
    int m_stanzaSizeLimit = 256 * 1024;
    bool m_offlineStorage = false;
};
