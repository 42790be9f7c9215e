#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running instance per user. The first instance holds a lock and a local socket
// in the user's private runtime folder; a later one finds the lock and hands its message
// over that socket. Keyed on the application name and organisation domain, so those are
// set before it is built. Lives on the GUI thread for the whole run.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    // The longest message the primary takes; longer ones are refused unread.
    static constexpr int MaxMessageBytes = 4096;

    explicit SingleInstanceGuard(int timeoutMs, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    bool isPrimary() const;
    bool isSecondary() const;

    // Secondary only: delivers one message to the primary within the time-out.
    bool sendMessage(const QByteArray &message, int timeoutMs);
    // Secondary only, once a hand-over found nobody listening: a lock whose process is gone
    // (one the runtime folder's lack of room kept from being cleared, say) is taken over, and
    // the guard becomes the primary: listening, and holding a new lock when the folder has
    // room for one. False, and still secondary, while the lock's process runs: an instance
    // that does not answer.
    bool takeOverAbandonedLock();

    // What the primary passes on: "Raise", or UTF-8 text that starts with "kelvani://",
    // at most MaxMessageBytes long.
    static bool isAcceptedMessage(const QByteArray &message);
    // The raise message, and a text that is a link to hand over.
    static QByteArray raiseMessage();
    static bool isLink(const QByteArray &message);

    // The socket the primary listens on, the lock file beside it; empty without a private
    // runtime folder (the guard then lets every start run).
    static QString socketPath();

    // The guard of this run, for the windows that listen to it; null before main makes it
    // and after it is gone.
    static SingleInstanceGuard *current();

signals:
    void receivedMessage(quint32 instanceId, QByteArray message);
    // A click on the program's dock icon. Linux desktops have no dock that reports one, so
    // nothing emits it here; the main window still listens, as it would on such a desktop.
    void dockClicked();

private slots:
    void acceptConnections();

private:
    bool listen();
    static bool someoneListens();
    void readFrom(QLocalSocket *socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_primary = false;
    quint32 m_nextInstanceId = 1;
};
