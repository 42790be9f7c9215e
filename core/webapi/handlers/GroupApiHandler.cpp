/*
 * Gives the owner one entry point for group requests and hands each to the child starter that
 * serves it. The constructor creates the children, adopts them in a fixed order and chains their
 * result signals to signals of this object. After that each start method is a plain hand-over, and
 * results come back through those relays.
 */
#include "webapi/handlers/GroupApiHandler.h"

#include "webapi/handlers/GroupArchiveApiHandler.h"
#include "webapi/handlers/GroupDataAndAddApiHandler.h"
#include "webapi/handlers/GroupDataApiHandler.h"
#include "webapi/handlers/GroupJoinByLinkApiHandler.h"
#include "webapi/handlers/GroupLeaveApiHandler.h"
#include "webapi/handlers/GroupMembersInfoApiHandler.h"
#include "webapi/handlers/GroupOpenProfileApiHandler.h"

GroupApiHandler::GroupApiHandler(QObject *parent)
    : ApiStarterBase(parent)
    , groupDataApiHandler(new GroupDataApiHandler)
    , groupDataAndAddApiHandler(new GroupDataAndAddApiHandler)
    , groupMembersInfoApiHandler(new GroupMembersInfoApiHandler)
    , groupArchiveApiHandler(new GroupArchiveApiHandler)
    , groupJoinByLinkApiHandler(new GroupJoinByLinkApiHandler)
    , groupOpenProfileApiHandler(new GroupOpenProfileApiHandler)
    , groupLeaveApiHandler(new GroupLeaveApiHandler)
{
    // The order of adoption is the order in which outcomes are handed down.
    addChildApiStarter(groupDataApiHandler);
    addChildApiStarter(groupDataAndAddApiHandler);
    addChildApiStarter(groupMembersInfoApiHandler);
    addChildApiStarter(groupArchiveApiHandler);
    addChildApiStarter(groupJoinByLinkApiHandler);
    addChildApiStarter(groupOpenProfileApiHandler);
    addChildApiStarter(groupLeaveApiHandler);

    // Adoption brings outcomes down to a child, these connections bring its results up; a child
    // needs both for its answer to leave through this object.
    connect(groupDataApiHandler, &GroupDataApiHandler::groupDataReceived, this,
            &GroupApiHandler::groupDataReceived);
    connect(groupDataAndAddApiHandler, &GroupDataAndAddApiHandler::groupDataToAddReceived, this,
            &GroupApiHandler::groupDataToAddReceived);
    connect(groupMembersInfoApiHandler, &GroupMembersInfoApiHandler::groupMembersInfoReceived,
            this, &GroupApiHandler::groupMembersInfoReceived);
    connect(groupArchiveApiHandler, &GroupArchiveApiHandler::groupArchiveReceived, this,
            &GroupApiHandler::groupArchiveReceived);
    connect(groupJoinByLinkApiHandler, &GroupJoinByLinkApiHandler::groupJoinedByLink, this,
            &GroupApiHandler::groupJoinedByLink);
    connect(groupOpenProfileApiHandler, &GroupOpenProfileApiHandler::openProfile, this,
            &GroupApiHandler::groupOpenProfile);
    connect(groupLeaveApiHandler, &GroupLeaveApiHandler::groupLeaveReceived, this,
            &GroupApiHandler::groupLeaveReceived);
}

void GroupApiHandler::startGroupData(const QString &groupId)
{
    groupDataApiHandler->startApiRequest(groupId);
}

void GroupApiHandler::startGroupDataAndAdd(const QString &groupId)
{
    // The same group id asked for here comes back by another signal than with `startGroupData`,
    // `groupDataToAddReceived`, which lets the receiver tell the two requests apart.
    groupDataAndAddApiHandler->startApiRequest(groupId);
}

void GroupApiHandler::startGroupMembersInfo(const QString &groupId)
{
    groupMembersInfoApiHandler->startApiRequest(groupId);
}

void GroupApiHandler::startGroupArchive(const QString &groupId, const QString &messageId,
                                        int count)
{
    // Group id and message id are both strings, so swapping them would still compile: group "g1",
    // message "m9" and count 20 must go in as ("g1", "m9", 20).
    groupArchiveApiHandler->startApiRequest(ArchiveCall(groupId, messageId, count));
}

void GroupApiHandler::startGroupJoinByLink(const GroupLookup &lookup)
{
    // Takes a whole lookup record where most other starts take a group id.
    groupJoinByLinkApiHandler->startApiRequest(lookup);
}

void GroupApiHandler::startGroupOpenProfile(const QString &groupId)
{
    groupOpenProfileApiHandler->startApiRequest(groupId);
}

void GroupApiHandler::startGroupLeave(const QString &groupId)
{
    // The result comes later, as `groupLeaveReceived`.
    groupLeaveApiHandler->startApiRequest(groupId);
}

void GroupApiHandler::clearArchiveReplacements()
{
    // Reaches the archive child alone; the other children are left untouched.
    groupArchiveApiHandler->clearArchiveReplacements();
}
