#pragma once

#include "model/entity/Contact.h"
#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/StarterQueue.h"

#include <functional>

// Fetches other users' profiles ("User Open Profile"), one user at a time in the order
// asked. A profile is shown only while the ask is fresh: a reply more than
// `FreshnessLimitMs` after the user last asked for that profile is dropped. Owned by
// `ContactApiHandler`. Core thread.
class OpenProfileApiHandler : public SingleApiStarter
{
    Q_OBJECT

public:
    // Milliseconds since the epoch on the server-corrected clock.
    using Clock = std::function<qint64()>;
    static constexpr qint64 FreshnessLimitMs = 5000;

    explicit OpenProfileApiHandler(QObject *parent = nullptr);

    // Asks for `userId`'s profile and renews its ask time; an id in flight or waiting is
    // not sent again. An empty id is ignored.
    void startApiRequest(const QString &userId);
    // Replaces the clock (the server-corrected clock by default), for tests.
    void setClock(Clock clock);

signals:
    void openProfileContactReceived(Contact contact);

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;

private:
    bool hasTimedOut(const QString &userId) const;
    // The one contact of the reply's "Members"; false for none or several.
    static bool readSingleContact(const QJsonObject &reply, Contact &contact);
    void startCurrent();
    void finishCurrent();
    void startNext();

    StarterQueue<QString> m_queue;
    QHash<QString, qint64> requestTimes;
    Clock m_clock;
};
