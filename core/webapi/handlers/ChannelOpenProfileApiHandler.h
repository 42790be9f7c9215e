#pragma once

#include "model/entity/ChannelInfo.h"
#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"

// Fetches a channel's record for its profile page ("Channel Open Profile"), one channel
// at a time; an answer that comes too late to be wanted is dropped. A child starter of
// `ChannelApiHandler`, which relays `openProfile`. Core thread.
class ChannelOpenProfileApiHandler : public SingleTimedStringQueueApiStarter
{
    Q_OBJECT

public:
    explicit ChannelOpenProfileApiHandler(QObject *parent = nullptr);

signals:
    void openProfile(ChannelInfo info);

protected:
    QHash<QString, QJsonValue> makeInputs(QString id) override;
    // A reply that is not a channel record shows nothing.
    void notifySuccess(QJsonObject reply) override;
};
