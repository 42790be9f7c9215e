#pragma once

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
    // and never removes; each start picks free ports again.
    explicit ProsodyRig(const QString &folder);
    ~ProsodyRig();
    ProsodyRig(const ProsodyRig &) = delete;
    ProsodyRig &operator=(const ProsodyRig &) = delete;

    // Writes the configuration, starts the server and waits until both ports listen.
    // False, with `errorString`, when any step failed. After `stop` it starts the same
    // server again: same ports, accounts and certificate.
    bool start();
    // Stops the server (also a paused one) and waits for its process to end.
    void stop();
    bool isRunning() const;

    // Makes an account with `prosodyctl register`, on the chat host unless `host` names
    // another of the server's hosts (`botHost`).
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
    // The second virtual host, where bot accounts live.
    QString botHost() const;
    quint16 starttlsPort() const { return m_starttlsPort; }
    quint16 directTlsPort() const { return m_directTlsPort; }
    // The certificate the server presents, and its DER file.
    QSslCertificate certificate() const { return m_certificate; }
    QString certificateDerPath() const { return m_certificateDer; }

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
    // Runs a prosody program to its end, as the prosody user when we are root.
    bool runTool(const QString &program, const QStringList &arguments);
    QStringList commandPrefix() const;
    bool waitForPort(quint16 port);
    bool fail(const QString &what);
    bool writeRoster(const QString &user);

    QString m_folder;
    bool m_kept = false;
    std::unique_ptr<TestPki> m_keptPki;
    QString m_certificateDer;
    QSslCertificate m_certificate;
    quint16 m_starttlsPort = 0;
    quint16 m_directTlsPort = 0;
    QHash<QString, QStringList> m_rosters;
    QProcess m_server;
    QString m_error;
    bool m_configured = false;
};
