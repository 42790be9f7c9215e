#pragma once

#include "model/entity/GroupInfo.h"
#include "webapi/handlers/GroupIdQueueApiStarter.h"

// Fetches a group's data for the group manager ("Group Data"), one group at a time. A reply that is not a readable group emits nothing. Owned
// by `GroupApiHandler`.
class GroupDataApiHandler : public GroupIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit GroupDataApiHandler(QObject *parent = nullptr);

signals:
    void groupDataReceived(GroupInfo info);

protected:
    void notifySuccess(QJsonObject reply) override;
};
