#pragma once

#include "webapi/handlers/SingleArchiveCallQueueApiStarter.h"

// Pages one-to-one chats in ("User Chat Archive"); every answer, success or failure,
// leaves as one `chatArchiveReceived`. Owned by `ChatApiHandler`.
class ChatArchiveApiHandler : public SingleArchiveCallQueueApiStarter
{
    Q_OBJECT

public:
    explicit ChatArchiveApiHandler(QObject *parent = nullptr);

signals:
    // A page, or a failed call (`successful` false, no messages) naming the call.
    void chatArchiveReceived(ArchiveCallResult acr);

protected:
    // "UserId", "MessageId" (also when empty: the newest page) and "Count".
    QHash<QString, QJsonValue> makeInputs(ArchiveCall call) override;
    void notifySuccess(ArchiveCallResult acr) override;
    void notifyFailure(ArchiveCallResult acr, int outcome) override;
};
