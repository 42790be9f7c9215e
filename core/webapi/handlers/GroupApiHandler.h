#pragma once

#include "model/entity/GroupInfo.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/GroupMember.h"
#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/ArchiveCallResult.h"

#include <QHash>

class GroupArchiveApiHandler;
class GroupDataAndAddApiHandler;
class GroupDataApiHandler;
class GroupJoinByLinkApiHandler;
class GroupLeaveApiHandler;
class GroupMembersInfoApiHandler;
class GroupOpenProfileApiHandler;

// The group manager's way to the web API for private groups: one child starter per group
// procedure, each running one request at a time, whose answers leave as this handler's
// signals. Owned by `GroupManager`, which relays `start` and hands it the outcomes of the
// group procedures. Core thread.
class GroupApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit GroupApiHandler(QObject *parent = nullptr);

    void startGroupData(const QString &groupId);
    void startGroupDataAndAdd(const QString &groupId);
    void startGroupMembersInfo(const QString &groupId);
    // `count` messages of the group older than `messageId` (the newest when empty).
    void startGroupArchive(const QString &groupId, const QString &messageId, int count);
    void startGroupJoinByLink(const GroupLookup &lookup);
    void startGroupOpenProfile(const QString &groupId);
    void startGroupLeave(const QString &groupId);
    // Forgets the recorded tops of the groups' histories (the chat client connected).
    void clearArchiveReplacements();

signals:
    void groupDataReceived(GroupInfo info);
    void groupDataToAddReceived(GroupInfo info);
    void groupMembersInfoReceived(QString id, QHash<QString, GroupMember> members);
    void groupArchiveReceived(ArchiveCallResult acr);
    void groupJoinedByLink(QString jid);
    void groupOpenProfile(GroupInfo info);
    void groupLeaveReceived(QString jid);

private:
    GroupDataApiHandler *groupDataApiHandler;
    GroupDataAndAddApiHandler *groupDataAndAddApiHandler;
    GroupMembersInfoApiHandler *groupMembersInfoApiHandler;
    GroupArchiveApiHandler *groupArchiveApiHandler;
    GroupJoinByLinkApiHandler *groupJoinByLinkApiHandler;
    GroupOpenProfileApiHandler *groupOpenProfileApiHandler;
    GroupLeaveApiHandler *groupLeaveApiHandler;
};
