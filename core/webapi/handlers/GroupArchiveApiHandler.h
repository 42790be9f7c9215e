#pragma once

#include "webapi/handlers/SingleArchiveCallQueueApiStarter.h"

// Pages group histories in ("Group Archive"); every answer, success or failure, leaves as
// one `groupArchiveReceived`: a page that cannot be read counts as a failed call, so that
// the group manager never waits for it. Owned by `GroupApiHandler`.
class GroupArchiveApiHandler : public SingleArchiveCallQueueApiStarter
{
    Q_OBJECT

public:
    // The page size the service serves for groups, whatever the caller asked for.
    static const QString PageSize;

    explicit GroupArchiveApiHandler(QObject *parent = nullptr);

signals:
    // A page, or a failed call (`successful` false, no messages) naming the call.
    void groupArchiveReceived(ArchiveCallResult acr);

protected:
    // "GroupId", "MessageId" and "Count" (always `PageSize`, as text).
    QHash<QString, QJsonValue> makeInputs(ArchiveCall call) override;
    void processSuccess(QJsonObject reply) override;
    void notifySuccess(ArchiveCallResult acr) override;
    void notifyFailure(ArchiveCallResult acr, int outcome) override;

private:
    bool m_answered = false;
};
