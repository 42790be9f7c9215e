#pragma once

#include "model/entity/GroupMember.h"
#include "webapi/handlers/GroupIdQueueApiStarter.h"

#include <QHash>

// Fetches a group's whole member list ("Group Members Info"; one reply, no paging), one
// group at a time. Owned by `GroupApiHandler`.
class GroupMembersInfoApiHandler : public GroupIdQueueApiStarter
{
    Q_OBJECT

public:
    explicit GroupMembersInfoApiHandler(QObject *parent = nullptr);

signals:
    // The members by user name (a name listed twice keeps its later entry); empty when
    // the group has none. Not emitted for a reply without a "Members" array.
    void groupMembersInfoReceived(QString id, QHash<QString, GroupMember> members);

protected:
    void notifySuccess(QJsonObject reply) override;
};
