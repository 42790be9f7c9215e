#pragma once

#include "model/entity/GroupInfo.h"
#include "webapi/handlers/SingleTimedStringQueueApiStarter.h"

// Fetches the public profile of a group the user may not belong to ("Group Open
// Profile"), one group at a time; a profile that arrives after the freshness limit is not
// shown. Owned by `GroupApiHandler`.
class GroupOpenProfileApiHandler : public SingleTimedStringQueueApiStarter
{
    Q_OBJECT

public:
    explicit GroupOpenProfileApiHandler(QObject *parent = nullptr);

signals:
    void openProfile(GroupInfo info);

protected:
    QHash<QString, QJsonValue> makeInputs(QString groupId) override;
    void notifySuccess(QJsonObject reply) override;
};
