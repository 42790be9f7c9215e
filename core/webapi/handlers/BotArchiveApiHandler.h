#pragma once

#include "webapi/handlers/SingleArchiveCallQueueApiStarter.h"

// Pages bot chats in ("Bot Chat Archive"); every answer, success or failure, leaves as one
// `botArchiveReceived`. Owned by `BotApiHandler`.
class BotArchiveApiHandler : public SingleArchiveCallQueueApiStarter
{
    Q_OBJECT

public:
    explicit BotArchiveApiHandler(QObject *parent = nullptr);

signals:
    // A page, or a failed call (`successful` false, no messages) naming the call.
    void botArchiveReceived(ArchiveCallResult acr);

protected:
    // "UserId" (the bot), "MessageId" (also when empty: the newest page) and "Count".
    QHash<QString, QJsonValue> makeInputs(ArchiveCall call) override;
    void notifySuccess(ArchiveCallResult acr) override { emit botArchiveReceived(acr); }
    void notifyFailure(ArchiveCallResult acr, int) override { emit botArchiveReceived(acr); }
};
