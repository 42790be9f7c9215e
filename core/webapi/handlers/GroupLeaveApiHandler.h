#pragma once

#include "webapi/handlers/GroupIdQueueApiStarter.h"

// Leaves groups ("Group Leave"), one at a time. Owned by `GroupApiHandler`.
class GroupLeaveApiHandler : public GroupIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit GroupLeaveApiHandler(QObject *parent = nullptr);

signals:
    // The server has taken the user out of group `JID`; not emitted on failure.
    void groupLeaveReceived(QString JID);

protected:
    void notifySuccess(QJsonObject reply) override;
};
