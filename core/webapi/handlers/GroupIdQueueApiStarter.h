#pragma once

#include "webapi/handlers/SingleStringQueueApiStarter.h"

// An id queue for a group procedure whose request names the group alone ("GroupJID").
// The group children of `GroupApiHandler` derive from it and read the answers.
class GroupIdQueueApiStarter : public SingleStringQueueApiStarter
{
    Q_OBJECT

public:
    using SingleStringQueueApiStarter::SingleStringQueueApiStarter;

    // {"GroupJID": groupId}, the request of every group procedure keyed by the group.
    static QHash<QString, QJsonValue> groupIdInputs(const QString &groupId);

protected:
    QHash<QString, QJsonValue> makeInputs(QString groupId) override;
};
