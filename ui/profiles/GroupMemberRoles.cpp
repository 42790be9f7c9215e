#include "profiles/GroupMemberRoles.h"

namespace GroupMemberRoles {

namespace {

struct RoleRow {
    int role;
    List list;
    // Removes members and edits the group.
    bool manages;
};

// The owner stands with the admins; NONE and VISITOR have no row and no rights.
const RoleRow kRoles[] = {
    {MemberRole::Owner, AdminList, true},
    {MemberRole::Admin, AdminList, true},
    {MemberRole::Member, MemberList, false},
};

const RoleRow *rowOf(int role)
{
    for (const RoleRow &row : kRoles) {
        if (row.role == role)
            return &row;
    }
    return nullptr;
}

} // namespace

List listOf(int role)
{
    const RoleRow *row = rowOf(role);
    return row ? row->list : NoList;
}

bool removesAnyone(int viewerRole)
{
    const RoleRow *row = rowOf(viewerRole);
    return row && row->manages;
}

bool mayRemove(int viewerRole, bool addedByViewer)
{
    return removesAnyone(viewerRole) || addedByViewer;
}

bool editsGroup(int viewerRole)
{
    return removesAnyone(viewerRole);
}

} // namespace GroupMemberRoles
