#pragma once

#include "managers/StoredManager.h"
#include "model/conversation/LVReply.h"
#include "model/command/LVRequest.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTimer>

#include <functional>

// Supplies the like and view counts of channel posts and reports the posts the user has
// seen: one view record per post in "viewManagerDB" answers every request at once, and a
// 1000 ms tick works off the queued requests with "Visited Messages Get" (at most 10 ids)
// and "Visited Messages Store" (at most 100). Created and owned by the central manager;
// core thread.
class ViewManager : public StoredManager
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kTickMs = 1000;
    static constexpr int kMaxGetIds = 10;
    static constexpr int kMaxStoreIds = 100;
    // Answered sends of one id without usable counters before it is given up; sends that
    // got no answer of the server (an outage) do not count.
    static constexpr int kMaxTries = 5;

    explicit ViewManager(QObject *parent = nullptr);

    // Answers from the records (-1 for counts not known yet), creates the missing records
    // and queues the posts; `store` also asks for the views to be reported.
    void getViews(const LVRequest &request, bool store);
    // Merges the request into the stack and arms the tick; a like restarts its countdown.
    void addToMainStack(const LVRequest &request, bool fromLike);

    // Replace the local clock and the tick, for tests.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTickInterval(int ms) { m_tickMs = ms; }

signals:
    // The counters of one conversation's posts.
    void viewGetResults(LVReply reply);

public slots:
    void startLoading() override;
    // One tick: sends what the stack and the ids in flight hold, or stops the timer.
    void startCheckStack();
    void knockStart() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;

private:
    // One procedure's ids in flight.
    struct InFlight {
        ApiProcedure::Type procedure;
        const QString &inputKey;
        int limit;
        bool checkStored;
        QSet<QString> ids;
        QHash<QString, int> tries;
        bool busy = false;
    };

    void startGetViews();
    void startStoreViews();
    void startPass(InFlight &flight);
    void checkUpdateJson(const LVRequest &request, const QString &localId, bool store, QJsonObject record);
    QSet<QString> takeFromStack(int limit, bool checkStored);
    void decomposeViewGet(const QJsonObject &reply, bool store);
    void applyCounters(const QString &serverId, int likes, int views, bool store);
    void addReplyForResponse(const LVReply &reply);
    void addEntry(const QString &conversationId, const QString &messageId, int likes, int views);
    void emitReplies();
    void startTimer();
    void clearInFlight();

    QTimer m_timer;
    int m_tickMs = kTickMs;
    Clock m_clock;
    QDateTime m_lastCheckTime;
    // At most one request per conversation; the latest added or merged is last.
    QList<LVRequest> m_mainStack;
    InFlight m_get;
    InFlight m_store;
    QHash<QString, LVReply> m_repliesForResponse;
};
