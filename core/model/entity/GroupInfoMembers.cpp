/*
 * Finds a member by username with a single hash search and copies it out.
 */
#include "model/entity/GroupInfoMembers.h"

bool GroupInfoMembers::member(const QString &username, GroupMember *out) const
{
    const auto it = m_members.constFind(username);
    if (it == m_members.cend())
        return false;
    *out = it.value();
    return true;
}
