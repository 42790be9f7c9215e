#pragma once

#include <QHash>
#include <QStringList>
#include <QTimer>
#include <QXmppClientExtension.h>
#include <QXmppIq.h>

#include <functional>

// Asks the chat server when users were last active (XEP-0012), one query at a time, the
// others queued; an unanswered query is given up after its time-out, and an answer is
// reused for a short while. Installed by the messaging client and owned by it; core thread.
class LastSeenExtension : public QXmppClientExtension
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 5000;
    // An answer younger than this many milliseconds answers a new request itself.
    static constexpr qint64 kReuseWindowMs = 5000;

    LastSeenExtension();

    // Answers come through the client's iq signal, never through here.
    bool handleStanza(const QDomElement &element) override;

    // Asks for a user's last activity by user id; a request for a user whose query is
    // pending adds nothing, and one while the client is not signed in is dropped.
    void sendLastSeenRequest(const QString &id);

    // Test hooks: the server-corrected clock in milliseconds, and the time-out.
    void setClock(const std::function<qint64()> &clock);
    void setTimeoutInterval(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    // The seconds since the user's last activity.
    void lastSeen(QString id, int seconds);

public slots:
    void clientConnected();
    void receivedIq(const QXmppIq &iq);
    void requestTimedout();

private:
    qint64 now() const;
    bool isResultValid(const QString &id) const;
    bool returnExistingResult(const QString &id);
    void start(const QString &id);
    void startCurrent();
    void startNext();
    void finishCurrent();
    void processResult(const QString &id, int seconds);

    QHash<QString, qint64> m_resultReceivedTime;
    QHash<QString, int> m_results;
    QString m_current;
    QStringList m_queue;
    QTimer m_timer;
    int m_timeoutMs = kTimeoutMs;
    std::function<qint64()> m_clock;
};
