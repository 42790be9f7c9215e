#include "xmpp/XMPPConnectionHandler.h"

#include "platform/Logger.h"
#include "xmpp/KelvaniXMPPClient.h"

#include <QRandomGenerator>
#include <QSslSocket>
#include <QtMath>

#include <utility>

namespace {

constexpr int kSalamDelayMs = 45000;
// More failed attempts than this ask for the server details again.
constexpr int kMaxReconnectTimes = 5;
// From this many attempts on, the delay stops growing.
constexpr int kLastGrowingAttempt = 5;

} // namespace

XMPPConnectionHandler::XMPPConnectionHandler(QObject *parent)
    : QObject(parent)
{
    m_reconnectTimer.setSingleShot(true);
    m_salamTimer.setSingleShot(true);
    m_sessionTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &XMPPConnectionHandler::reconnect);
    connect(&m_salamTimer, &QTimer::timeout, this, &XMPPConnectionHandler::startSalamSlot);
    connect(&m_sessionTimer, &QTimer::timeout, this, &XMPPConnectionHandler::sessionTimedOut);
}

void XMPPConnectionHandler::setChatClient(KelvaniXMPPClient *client)
{
    if (!client)
        return;
    KLOG(Logger::Debug, QString());
    m_client = client;
    connect(client, &QXmppClient::error, this, &XMPPConnectionHandler::error);
    connect(client, &QXmppClient::connected, this, &XMPPConnectionHandler::clientConnected);
    connect(client, &QXmppClient::disconnected, this, &XMPPConnectionHandler::clientDisconnected);
    connect(client, &QXmppClient::stateChanged, this, &XMPPConnectionHandler::clientStateChanged);
    connect(client, &KelvaniXMPPClient::roomsSettledChanged, this, &XMPPConnectionHandler::roomsSettledChanged);
}

QXmppClient::State XMPPConnectionHandler::sessionState() const
{
    // The library's own state may read connected while a new socket is still shaking hands,
    // from the session before: only the handler's own account of the session counts.
    if (!m_client || m_client->state() == QXmppClient::DisconnectedState)
        return QXmppClient::DisconnectedState;
    return m_sessionUp ? QXmppClient::ConnectedState : QXmppClient::ConnectingState;
}

void XMPPConnectionHandler::publishSessionState()
{
    const QXmppClient::State state = sessionState();
    if (state == m_publishedState)
        return;
    m_publishedState = state;
    emit stateChanged(state);
}

int XMPPConnectionHandler::getReconnectTime(int attempts) const
{
    const int n = qBound(0, attempts, kLastGrowingAttempt);
    const quint32 r = QRandomGenerator::global()->generate();
    const int base = int(qPow(2, n + 1));
    const int spread = int(qPow(2, n + 2));
    const int seconds = base + int(r % quint32(spread));
    KLOG(Logger::Debug, QStringLiteral("times: %1/ reconnectTime:%2")
                  .arg(attempts)
                  .arg(seconds * 1000));
    return seconds * 1000;
}

int XMPPConnectionHandler::scaled(int milliseconds) const
{
    return m_scale ? m_scale(milliseconds) : milliseconds;
}

void XMPPConnectionHandler::startReconnectTimer()
{
    if (!m_enabled) {
        m_reconnectTimer.stop();
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("reconnectTimes: %1").arg(m_reconnectTimes));
    if (m_reconnectTimer.isActive()) {
        KLOG(Logger::Debug, QStringLiteral("reconnectTimer is already active"));
        return;
    }
    const int delay = getReconnectTime(m_reconnectTimes);
    KLOG(Logger::Debug, QStringLiteral("starting reconnectTimer with time: %1").arg(delay));
    m_reconnectTimer.start(scaled(delay));
}

void XMPPConnectionHandler::reconnect()
{
    if (!m_client || !m_enabled)
        return;
    KLOG(Logger::Debug, QStringLiteral("state: %1").arg(int(m_client->state())));
    if (m_client->state() != QXmppClient::DisconnectedState || m_held)
        return;
    // An attempt of its own: its failure is retried as any other.
    m_streamErrorPending = false;
    ++m_reconnectTimes;
    // A refused attempt (no usable record) starts nothing until the next error.
    m_client->connectToChatServer();
}

void XMPPConnectionHandler::error(QXmppClient::Error e)
{
    m_lastError = e;
    switch (e) {
    case QXmppClient::KeepAliveError:
        KLOG(Logger::Debug, QStringLiteral("QXmppClient::KeepAliveError"));
        startReconnectTimer();
        break;
    case QXmppClient::SocketError:
        KLOG(Logger::Debug, QStringLiteral("QXmppClient::SocketError state: %1")
                      .arg(m_client ? int(m_client->state()) : -1));
        socketError();
        break;
    case QXmppClient::XmppStreamError:
        KLOG(Logger::Debug, QStringLiteral("QXmppClient::XmppStreamError"));
        // A stanza the server refused is the client's, not the server's, fault: the
        // client gives that stanza up, and the same server is tried again soon, as after a
        // lost connection.
        if (m_client && m_client->streamRefusedStanza())
            socketError();
        else
            streamError();
        break;
    case QXmppClient::NoError:
        break;
    }
}

void XMPPConnectionHandler::socketError()
{
    KLOG(Logger::Debug, QStringLiteral("reconnectTimes: %1").arg(m_reconnectTimes));
    if (!m_enabled || m_streamErrorPending)
        return;
    attemptFailed();
}

void XMPPConnectionHandler::attemptFailed()
{
    // The details are asked for anew, but the record at hand is tried again meanwhile, at
    // the longest delay: a web API that does not answer must not keep the chat down.
    if (m_reconnectTimes == kMaxReconnectTimes + 1)
        startSalamSlot();
    startReconnectTimer();
}

void XMPPConnectionHandler::streamError()
{
    KLOG(Logger::Debug, QString());
    if (m_streamErrorPending)
        return;
    m_reconnectTimer.stop();
    m_reconnectTimes = 0;
    m_streamErrorPending = true;
    if (m_firstStreamError) {
        m_firstStreamError = false;
        startSalamSlot();
    } else {
        startSalamDelayed();
    }
    // The details asked for may never come (a web API that does not answer): once a greeting
    // has had its time, the record at hand is tried.
    if (m_enabled)
        m_reconnectTimer.start(scaled(kSessionTimeoutMs));
}

void XMPPConnectionHandler::startSalamDelayed()
{
    if (m_salamTimer.isActive())
        return;
    KLOG(Logger::Debug, QStringLiteral("starting salam delayed"));
    m_salamTimer.start(scaled(kSalamDelayMs));
}

void XMPPConnectionHandler::startSalamSlot()
{
    KLOG(Logger::Debug, QString());
    if (!m_enabled)
        return;
    emit startSalam();
}

void XMPPConnectionHandler::salamFailed()
{
    if (!m_enabled || m_salamTimer.isActive())
        return;
    if (m_client && m_client->state() == QXmppClient::ConnectedState)
        return;
    m_salamTimer.start(scaled(getReconnectTime(m_salamFailures)));
    ++m_salamFailures;
    // Without new details the record at hand is tried again (after a stream error too).
    if (m_client && m_client->state() == QXmppClient::DisconnectedState) {
        m_streamErrorPending = false;
        startReconnectTimer();
    }
}

bool XMPPConnectionHandler::connectToServerUsingInfo(const ServerInfo &info)
{
    if (!m_enabled || !m_client)
        return false;
    m_streamErrorPending = false;
    if (!m_client->connectToChatServer(info))
        return false;
    m_reconnectTimer.stop();
    m_reconnectTimes = 0;
    KLOG(Logger::Debug, QStringLiteral("true"));
    return true;
}

void XMPPConnectionHandler::disconnectAndStop()
{
    m_enabled = false;
    m_reconnectTimer.stop();
    m_salamTimer.stop();
    m_reconnectTimes = 0;
    m_reconnectWhenDisconnected = false;
    if (m_client && m_client->state() != QXmppClient::DisconnectedState)
        m_client->disconnectFromServer();
}

void XMPPConnectionHandler::reconnectWithNewResource()
{
    if (!m_enabled || !m_client)
        return;
    m_reconnectTimer.stop();
    m_reconnectTimes = 0;
    if (m_client->state() == QXmppClient::DisconnectedState) {
        m_client->connectToChatServer();
        return;
    }
    m_reconnectWhenDisconnected = true;
    m_client->disconnectFromServer();
}

void XMPPConnectionHandler::holdConnection()
{
    m_held = true;
}

void XMPPConnectionHandler::releaseConnection()
{
    if (!std::exchange(m_held, false) || !m_enabled || !m_client)
        return;
    if (m_client->state() == QXmppClient::DisconnectedState && !m_client->connectToChatServer())
        startReconnectTimer();
}

void XMPPConnectionHandler::clientConnected()
{
    KLOG(Logger::Debug, QString());
    m_reconnectTimes = 0;
    m_salamFailures = 0;
    m_lastError = QXmppClient::NoError;
    m_reconnectTimer.stop();
    m_salamTimer.stop();
    m_streamUp = true;
    // The rooms have their own time to answer.
    m_sessionTimer.start(scaled(kSessionTimeoutMs));
    roomsSettledChanged(m_client && m_client->roomsSettled());
    emit connected();
}

void XMPPConnectionHandler::roomsSettledChanged(bool settled)
{
    if (!settled || !m_streamUp || m_sessionUp)
        return;
    m_sessionTimer.stop();
    m_sessionUp = true;
    publishSessionState();
}

void XMPPConnectionHandler::sessionTimedOut()
{
    if (!m_client || m_client->state() == QXmppClient::DisconnectedState)
        return;
    if (m_streamUp) {
        // The server answers; a room that does not holds up no one-to-one chat.
        KLOG(Logger::Warning, QStringLiteral("rooms unanswered: %1")
                                  .arg(m_client->roomJids().size() - m_client->joinedRoomJids().size()));
        m_sessionUp = true;
        publishSessionState();
        return;
    }
    // A socket the server never answers on (its process stopped, say) would wait for good.
    KLOG(Logger::Warning, QStringLiteral("no session after %1 ms")
                              .arg(scaled(kSessionTimeoutMs)));
    m_client->streamSocket()->abort();
    if (m_client->state() != QXmppClient::DisconnectedState)
        m_client->disconnectFromServer();
    publishSessionState();
    if (m_enabled)
        attemptFailed();
}

void XMPPConnectionHandler::clientDisconnected()
{
    KLOG(Logger::Debug, QString());
    m_streamUp = false;
    m_sessionUp = false;
    publishSessionState();
    emit disconnected();
    if (!m_reconnectWhenDisconnected)
        return;
    m_reconnectWhenDisconnected = false;
    // After the library has finished with the old stream.
    QMetaObject::invokeMethod(this, [this] {
        if (m_enabled && m_client && !m_client->connectToChatServer())
            startReconnectTimer();
    }, Qt::QueuedConnection);
}

void XMPPConnectionHandler::clientStateChanged(QXmppClient::State state)
{
    if (state == QXmppClient::DisconnectedState) {
        m_sessionTimer.stop();
        m_streamUp = false;
        m_sessionUp = false;
    } else if (!m_streamUp && !m_sessionTimer.isActive()) {
        // A new attempt: its stream has this long to come up.
        m_sessionTimer.start(scaled(kSessionTimeoutMs));
    }
    publishSessionState();
}
