#pragma once

#include "localstack/PortReservation.h"

#include <QFutureWatcher>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class ProsodyRig;

// The service on loopback for trying the client without the real one: a private prosody
// with two demo accounts in each other's roster, the test server in its stack mode (web
// API, file and sticker servers over TLS with a throw-away authority) and, for the second
// account, an answering peer that echoes each text. Everything lives in one owner-only
// folder kept between runs: the certificates, the accounts' passwords and tokens, the chat
// server's data and one HOME per account for the clients. Every child is ended by its
// process id. Used from the thread it lives in (a thread of its own may run it beside a
// busy interface: move it there before `prepare`).
class LocalStack : public QObject
{
    Q_OBJECT

public:
    enum Account { First = 0, Second = 1 };
    Q_ENUM(Account)

    // `folder` is made owner-only when missing; `buildFolder` holds the test server and the
    // peer program (the build this library belongs to when empty).
    explicit LocalStack(const QString &folder, const QString &buildFolder = QString(), QObject *parent = nullptr);
    ~LocalStack() override;

    // Makes the folder and the accounts' secrets and picks the ports, so that
    // `clientEnvironment` holds and a client may start while the servers come up (the
    // certificates it names are made as the stack starts, before any server listens).
    // `start` does it when not done yet. False, with `errorString`, when a step failed.
    bool prepare();
    // What plays the second account beside the servers: nothing, the demo bots alone (a
    // second client plays the account), or the answering peer with the bots.
    enum Peer { NoPeer, BotsOnly, AnsweringPeer };
    // Starts prosody with both accounts, the test server and the `peer` without waiting:
    // `started` once all are up, or `startFailed` (what had started is stopped again). The
    // certificates are made on other threads and the servers start side by side, so a
    // client started after `prepare` comes up meanwhile.
    void startInBackground(Peer peer);
    bool isStarting() const { return m_starting; }
    // `startInBackground` without the peer, waiting until prosody and the test server
    // listen. False, with `errorString`, when a step failed.
    bool start();
    // Starts the answering peer signed in as the second account, or the bots alone, in place
    // of what plays it now, and waits until it is connected; false, with `errorString`, when
    // it did not come up.
    bool startPeer(Peer peer = AnsweringPeer);
    // An account of the chat server's host that is none of the service's (a third party to
    // the demo); false when it could not be written.
    bool addChatAccount(const QString &user, const QString &password);
    void stopPeer();
    // Ends the peer, the test server and prosody, each by its process id, and waits.
    void stop();
    bool isRunning() const;

    QString folder() const { return m_folder; }
    QString errorString() const { return m_error; }
    // The phone number that signs in as the account (any other signs in as the first),
    // as the wizard sends it, and the national part typed after the country code.
    static QString number(Account account);
    static QString nationalNumber(Account account);
    static QString displayName(Account account);
    // Starts the program at `path` so that the system ends it (SIGTERM, as a stop does)
    // when this process ends, however it ends: a server, peer or client outliving a killed
    // launcher would keep the stack's ports and answer beside the next stack on the folder.
    // False, with `error`, when it is no executable or does not start.
    static bool startTied(QProcess &process, const QString &path, const QStringList &arguments, QString *error);
    // The account's member id on the service and the chat server.
    QString username(Account account) const;
    QString webApiUrl() const { return m_webApiUrl; }

    // What a client of the account needs in its environment: the service's addresses and
    // certificates pointing at the stack, and HOME and XDG folders of its own inside the
    // stack folder (one per account), on top of `base` (the process's own when empty).
    QProcessEnvironment clientEnvironment(Account account,
                                          const QProcessEnvironment &base = QProcessEnvironment()) const;
    // The account's HOME inside the stack folder.
    QString clientHome(Account account) const;

    // The process ids of the running children (prosody, test server, peer).
    QList<qint64> processIds() const;

signals:
    void started();
    void startFailed(const QString &error);
    // The test server printed the code a sign-in of `number` must give.
    void activationCodePrinted(const QString &number, const QString &code);
    // One line the test server or the peer printed, for the launcher's console.
    void serverLine(const QString &line);
    void peerLine(const QString &line);
    // The peer answered a text (its echo is on its way).
    void peerEchoed(const QString &messageId);
    // A file or sticker message of the other account reached the peer.
    void peerReceived(const QString &messageId);
    // A child ended while the stack was running.
    void childEnded(const QString &name, int exitCode);

private:
    bool fail(const QString &what);
    void failStart(const QString &what);
    bool prepareFolder();
    void loadOrMakeKeptValues();
    bool writeStackFile();
    // The steps of a start in the background, each when what it needs is there.
    void certificatesMade();
    void probeProsody();
    void advanceStart();
    bool launchPeer();
    void readServer();
    void readPeer();
    void handleServerLine(const QString &line);
    void endChild(QProcess &process);
    QString stackFile() const;
    QString chatRecordFile() const;
    QString program(const QString &relative) const;

    struct AccountRecord {
        QString username;
        QString password;
        QString token;
        bool madeNow = false;
    };

    QString m_folder;
    QString m_buildFolder;
    QString m_error;
    std::unique_ptr<ProsodyRig> m_prosody;
    // The certificates being made: what failed, empty when all are there.
    QFutureWatcher<QString> m_certificates;
    QTimer m_prosodyProbe;
    QTimer m_startDeadline;
    QProcess m_server;
    QProcess m_peer;
    AccountRecord m_accounts[2];
    // The demo bots' accounts on the chat server's bot host.
    QList<AccountRecord> m_bots;
    // The stack's first day, as the stack file keeps it.
    QString m_demoDay;
    QString m_webApiUrl;
    QString m_stickerUrl;
    QString m_pinnedCertificate;
    QString m_authority;
    QByteArray m_serverPending;
    QByteArray m_peerPending;
    // What the test server and the peer said besides the lines the stack reads.
    QString m_serverLog;
    QString m_peerLog;
    // The test server's two ports (a kept stack's from its file), named to the clients ahead
    // of its start and held for it until it listens.
    quint16 m_webPort = 0;
    quint16 m_stickerPort = 0;
    PortReservation m_webHold;
    PortReservation m_stickerHold;
    bool m_prepared = false;
    bool m_starting = false;
    Peer m_peerMode = NoPeer;
    bool m_prosodyUp = false;
    bool m_serverReady = false;
    bool m_peerReady = false;
    bool m_stopping = false;
};
