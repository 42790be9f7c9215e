#pragma once

#include "managers/StoredManager.h"
#include "model/command/LikePair.h"

#include <QDateTime>
#include <QHash>
#include <QTimer>

#include <functional>

// Carries the user's likes and unlikes of channel posts to the server in batches of at
// most 100 and keeps them in "likeManagerDB" until the server has taken them, those in
// flight included. Created and owned by the central manager; core thread.
class LikeManager : public StoredManager
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kSendIntervalMs = 5000;
    static constexpr int kMaxBatch = 100;

    explicit LikeManager(QObject *parent = nullptr);

    // The conversation of the pair is not needed here.
    void addLikePair(const LikePair &like);
    // A like and an unlike of one post that meet before a batch takes them cancel out.
    void addLike(const QString &messageId, bool liked);

    // Replace the local clock and the send interval, for tests.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSendInterval(int ms);

public slots:
    // Restores the stored likes; they wait for webApiWired.
    void startLoading() override;
    // The web API now takes this manager's requests: nothing is sent before, since a send
    // that reaches no web API is never answered and would hold every later batch.
    void webApiWired();
    // Sends the batch in flight again once its last send is answered, or takes and sends
    // the next batch, or stops the timer when there is nothing left.
    void startSendingLikes();
    void knockStart() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;

private:
    void startLikeSend(const QHash<QString, bool> &likes);
    void saveLikes();
    void armTimer();

    QTimer m_timer;
    Clock m_clock;
    QDateTime m_lastSendTime;
    // Message id -> liked; changes not yet taken into a batch.
    QHash<QString, bool> m_pendingLikes;
    // The batch in flight; empty when none is.
    QHash<QString, bool> m_sendingLikes;
    // Sends of the batch that the web API has not answered yet: while one is out the
    // batch is not sent again, so a late answer can never end the next batch.
    int m_sendsOut = 0;
    bool m_webApiWired = false;
};
