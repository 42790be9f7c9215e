/*
 * Edits the member list one id at a time; only addMember checks for duplicates.
 */
#include "model/command/GroupAddMemberPair.h"

void GroupAddMemberPair::addMember(const QString &userId)
{
    if (!m_members.contains(userId, Qt::CaseSensitive))
        m_members.append(userId);
}

void GroupAddMemberPair::removeMember(const QString &userId)
{
    m_members.removeOne(userId);
}
