#pragma once

#include "model/entity/GroupInfo.h"
#include "webapi/handlers/GroupIdQueueApiStarter.h"

// Fetches the data of a group the user has just been added to ("Group Data Add"), one group at a time. A reply that is not a readable group emits nothing. Owned
// by `GroupApiHandler`.
class GroupDataAndAddApiHandler : public GroupIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit GroupDataAndAddApiHandler(QObject *parent = nullptr);

signals:
    void groupDataToAddReceived(GroupInfo info);

protected:
    void notifySuccess(QJsonObject reply) override;
};
