#pragma once

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QXmppClientExtension.h>
#include <QXmppIq.h>

#include <functional>

// Asks the chat server when users were last active (XEP-0012), one query at a time, the
// others queued; an unanswered query is given up after its time-out, and an answer is
// reused for a short while. Also follows the presence the server passes on of the users of
// the chat domain, which says better than an activity time whether one is online. Installed
// by the messaging client and owned by it; core thread.
class LastSeenExtension : public QXmppClientExtension
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 5000;
    // An answer younger than this many milliseconds answers a new request itself.
    static constexpr qint64 kReuseWindowMs = 5000;
    // What the presences may make it keep: a person has a few clients online at once, and a
    // stranger signing in under ever new resources, or thousands of strangers, must not make
    // it grow without end. A resource past the first is not followed; a user past the last
    // is left unknown, so an activity query answers for it.
    static constexpr int kMaxResourcesPerUser = 16;
    static constexpr int kMaxFollowedUsers = 4096;

    LastSeenExtension();

    enum class Availability { Unknown, Available, Unavailable };

    // Answers come through the client's iq signal, never through here; presences are read
    // and passed on to the other extensions.
    bool handleStanza(const QDomElement &element) override;

    // What the presences of this session said of the user (by user id): Unknown when none
    // came.
    Availability availability(const QString &id) const;

    // Asks for a user's last activity by user id; a request for a user whose query is
    // pending adds nothing, and one while the client is not signed in is dropped.
    void sendLastSeenRequest(const QString &id);

    // The resources of the users online the presences of this session are followed for.
    int followedResources() const;

    // Test hooks: the server-corrected clock in milliseconds, and the time-out.
    void setClock(const std::function<qint64()> &clock);
    void setTimeoutInterval(int milliseconds) { m_timeoutMs = milliseconds; }

signals:
    // The seconds since the user's last activity.
    void lastSeen(QString id, int seconds);
    // The user's first resource came online, or the last one went.
    void availabilityChanged(QString id, bool available);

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
    void processPresence(const QDomElement &presence);
    void rememberOffline(const QString &id);
    void forgetStaleResults();

    QHash<QString, qint64> m_resultReceivedTime;
    QHash<QString, int> m_results;
    QString m_current;
    QStringList m_queue;
    // The resources of each user online now, and the users heard going offline.
    QHash<QString, QSet<QString>> m_onlineResources;
    QSet<QString> m_offline;
    QTimer m_timer;
    int m_timeoutMs = kTimeoutMs;
    std::function<qint64()> m_clock;
};
