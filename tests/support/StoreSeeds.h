#pragma once

#include "model/entity/ChannelInfo.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/MemberRole.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

// The group and channel stores as an earlier run of the user's core left them, written
// before the managers load. Test thread.
namespace StoreSeeds {

using MemberRoles = QList<QPair<QString, MemberRole::Type>>;

// The names the members' profiles show, by user name; a member without one shows none.
using MemberNames = QHash<QString, QString>;

// The members of a group as a "Group Members Info" answer lists them.
QJsonArray groupMembers(const MemberRoles &roles, const MemberNames &names = {});
// The stored member table of a group, as a "Group Members Info" answer leaves it.
QString groupMembersText(const MemberRoles &roles, const MemberNames &names = {});
// The user's one group, its record and its member table.
void seedGroup(const GroupInfo &group, const MemberRoles &roles, const MemberNames &names = {});
// The user's one channel and its record.
void seedChannel(const ChannelInfo &channel);

} // namespace StoreSeeds
