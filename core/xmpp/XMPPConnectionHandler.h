#pragma once

#include "xmpp/ServerInfo.h"

#include <QObject>
#include <QTimer>
#include <QXmppClient.h>

#include <functional>

class KelvaniXMPPClient;

// Keeps the chat connection up in place of the library's own reconnection: reconnects
// after a loss with a randomised, growing delay, gives up an attempt whose session does not
// come up in time, and asks for the chat-server details again ("Salam") after a stream error
// or when reconnection keeps failing, trying the record it has meanwhile. Says when the chat session counts as up: the stream
// negotiated and signed in, and the rooms joined with it answered; a socket alone is only
// connecting. Relays the client's connection signals. Owned by the messaging manager; core
// thread.
class XMPPConnectionHandler : public QObject
{
    Q_OBJECT

public:
    explicit XMPPConnectionHandler(QObject *parent = nullptr);

    // The client watched; a null client is ignored.
    void setChatClient(KelvaniXMPPClient *client);
    // Connects with `info`; false when stopped, the record is not usable or the client is
    // not disconnected.
    bool connectToServerUsingInfo(const ServerInfo &info);
    // Stops for the rest of the run: no connection request is taken any more.
    void disconnectAndStop();
    // The resource changed with the device id: the connection is made again with the
    // stored record, under the new resource, as soon as the old one is down.
    void reconnectWithNewResource();
    // While held, no reconnection is made (the device cannot store what would arrive);
    // releasing connects at once when the client is down.
    void holdConnection();
    void releaseConnection();
    bool isConnectionHeld() const { return m_held; }

    // The session as the user is shown it: connected only once it is up (see the class
    // comment), connecting from the first socket step until then, else disconnected.
    QXmppClient::State sessionState() const;

    // Reconnection delay after `attempts` attempts: 2-5 s at 0, doubling up to 64-191 s;
    // whole seconds.
    int getReconnectTime(int attempts) const;
    bool isReconnectTimerActive() const { return m_reconnectTimer.isActive(); }
    int reconnectTimerInterval() const { return m_reconnectTimer.interval(); }
    bool isSalamTimerActive() const { return m_salamTimer.isActive(); }
    // Stopped for the rest of the run (`disconnectAndStop`).
    bool isStopped() const { return !m_enabled; }
    int reconnectTimes() const { return m_reconnectTimes; }
    // How long an attempt may take to bring its stream up, and then its rooms to answer.
    static constexpr int kSessionTimeoutMs = 20000;

    // Test hook: every delay (reconnection and delayed "Salam") in milliseconds is passed
    // through `scale` before a timer is started; an empty function restores the real ones.
    void setDelayScaleForTests(std::function<int(int)> scale) { m_scale = std::move(scale); }

signals:
    void startSalam();
    void connected();
    void disconnected();
    // The session state (`sessionState`) changed.
    void stateChanged(QXmppClient::State state);

public slots:
    void clientConnected();
    void clientDisconnected();
    void reconnect();
    void error(QXmppClient::Error e);
    void clientStateChanged(QXmppClient::State state);
    void startSalamSlot();
    void socketError();
    // The "Salam" procedure failed: it is asked for again after a back-off delay, so that
    // a failed greeting is no dead end, and the record at hand is tried again meanwhile.
    void salamFailed();

private:
    void roomsSettledChanged(bool settled);
    // The attempt or its rooms took longer than kSessionTimeoutMs.
    void sessionTimedOut();
    // A failed attempt: tried again later, and after too many the details asked for anew too.
    void attemptFailed();
    void publishSessionState();
    void startReconnectTimer();
    void streamError();
    void startSalamDelayed();
    int scaled(int milliseconds) const;

    bool m_enabled = true;
    KelvaniXMPPClient *m_client = nullptr;
    QTimer m_reconnectTimer;
    int m_reconnectTimes = 0;
    QTimer m_salamTimer;
    QTimer m_sessionTimer;
    // The stream is negotiated and signed in; the session is up once its rooms answered too.
    bool m_streamUp = false;
    bool m_sessionUp = false;
    QXmppClient::State m_publishedState = QXmppClient::DisconnectedState;
    QXmppClient::Error m_lastError = QXmppClient::NoError;
    bool m_streamErrorPending = false;
    bool m_firstStreamError = true;
    bool m_reconnectWhenDisconnected = false;
    bool m_held = false;
    int m_salamFailures = 0;
    std::function<int(int)> m_scale;
};
