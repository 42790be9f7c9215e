#pragma once

#include "model/entity/MemberRole.h"

// What a group role means for the member lists of a group's profile: which of the two
// lists a member of that role stands in, and whether a viewer of that role may remove any
// member. One table, read by every list that shows group members.
namespace GroupMemberRoles {

enum List { NoList, AdminList, MemberList };

// The list a member of this role is shown in; NoList for roles that get no row.
List listOf(int role);
// Whether a viewer of this role may remove any member of the group.
bool removesAnyone(int viewerRole);
// Whether a viewer of viewerRole may remove a member he added (or not) himself.
bool mayRemove(int viewerRole, bool addedByViewer);
// Whether a viewer of this role edits the group's name, picture and description.
bool editsGroup(int viewerRole);

} // namespace GroupMemberRoles
