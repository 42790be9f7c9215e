#pragma once

#include "model/entity/Contact.h"
#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/StampedIdQueue.h"

// Fetches other users' profiles ("User Open Profile"), one user at a time in the order
// asked. A profile is shown only while the ask is fresh: a reply more than
// `FreshnessLimitMs` after the user last asked for that profile is dropped (the freshness
// rule of `StampedIdQueue`). Owned by `ContactApiHandler`. Core thread.
class OpenProfileApiHandler : public SingleApiStarter
{
    Q_OBJECT

public:
    explicit OpenProfileApiHandler(QObject *parent = nullptr);

    static constexpr qint64 FreshnessLimitMs = 5000;

    // Asks for `userId`'s profile and renews its ask time; an id in flight or waiting is
    // not sent again. An empty id is ignored.
    void startApiRequest(const QString &userId);
    // Replaces the clock (the server-corrected clock by default), for tests.
    void setClock(StampedIdQueue::Clock clock);

signals:
    void openProfileContactReceived(Contact contact);

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;

private:
    // The one contact of the reply's "Members"; false for none or several.
    static bool readSingleContact(const QJsonObject &reply, Contact &contact);
    void startCurrent();
    void finishCurrent();
    void startNext();

    StampedIdQueue m_queue{FreshnessLimitMs};
};
