/*
 * Compares each member set with the two tables of the last one and touches just the rows that
 * differ. apply first lets reconcile drop or refresh what the tables hold, then makes rows for the
 * ids still missing; Placement tells the holder where a row goes or that it leaves. m_rows finds a
 * row by id, whichever list it stands in. fill reads the self name and the viewer's role:
 * setMyRole updates rows already shown, but setSelfName does not, so the name should be set before
 * the first set.
 */
#include "profiles/GroupMemberRows.h"

#include "profiles/ChatMember.h"
#include "profiles/GroupMemberRoles.h"
#include "runtime/Globals.h"


namespace {

// What a row shows of its member; a change of any of them refreshes the row.
bool sameShownFields(const GroupMember &a, const GroupMember &b)
{
    return a.profile().nickname() == b.profile().nickname()
           && a.profile().avatarThumbnailURL() == b.profile().avatarThumbnailURL()
           && a.lastActivity() == b.lastActivity() && a.online() == b.online()
           && a.addedByMe() == b.addedByMe();
}

} // namespace

GroupMemberRows::GroupMemberRows(QWidget *rowParent, Placement placement, std::function<void(ChatMember *)> wire)
    : m_rowParent(rowParent)
    , m_placement(std::move(placement))
    , m_wire(std::move(wire))
{
}

void GroupMemberRows::reconcile(QHash<QString, GroupMember> &table, int list,
                                const QHash<QString, GroupMember> &set, Changes &changes)
{
    for (auto it = table.begin(); it != table.end();) {
        const auto now = set.constFind(it.key());
        // A member made admin fails this test in the members table: the row goes here and apply
        // makes a new one among the admins, counted as one removed and one added. A change between
        // Owner and Admin keeps the list and the row.
        if (now == set.constEnd() || GroupMemberRoles::listOf(now->role()) != list) {
            deleteRow(m_rows.value(it.key()));
            // erase() returns the next entry, so the loop advances by itself only for entries it
            // keeps.
            it = table.erase(it);
            ++changes.removed;
            continue;
        }
        if (!sameShownFields(*it, *now)) {
            if (ChatMember *shown = rowOf(it.key()))
                fill(shown, *now);
            ++changes.refreshed;
        }
        *it = *now;
        ++it;
    }
}

void GroupMemberRows::setMyRole(int role)
{
    // An unchanged role leaves the rows right as they are, since fill applied the same role to
    // them.
    if (role == m_myRole)
        return;
    m_myRole = role;
    for (const QHash<QString, GroupMember> *table : {&m_admins, &m_members}) {
        for (const GroupMember &member : *table) {
            if (ChatMember *shown = rowOf(member.username()))
                shown->setDeletable(GroupMemberRoles::mayRemove(role, member.addedByMe()));
        }
    }
}

GroupMemberRows::Changes GroupMemberRows::apply(const QHash<QString, GroupMember> &set)
{
    Changes changes;
    // Both tables are reconciled before the loop below, because it skips ids a table still
    // contains; a member who changed list would otherwise get no new row.
    reconcile(m_members, GroupMemberRoles::MemberList, set, changes);
    reconcile(m_admins, GroupMemberRoles::AdminList, set, changes);
    for (auto it = set.constBegin(); it != set.constEnd(); ++it) {
        if (m_members.contains(it.key()) || m_admins.contains(it.key()))
            continue;
        const GroupMemberRoles::List list = GroupMemberRoles::listOf(it->role());
        // Such a member enters neither table, so a later set that gives him a listed role adds him
        // as a newcomer.
        if (list == GroupMemberRoles::NoList)
            continue;
        const bool admin = list == GroupMemberRoles::AdminList;
        ChatMember *row = makeRow(*it, admin);
        (admin ? m_admins : m_members).insert(it.key(), *it);
        // Comes after makeRow has filled the row, because the holder may filter it by name at
        // once.
        m_placement.append(row, admin);
        ++changes.added;
    }
    return changes;
}

void GroupMemberRows::fill(ChatMember *row, const GroupMember &member) const
{
    row->setName(member.username() == Globals::userName() ? m_selfName : member.profile().nickname());
    row->setAvatarUrl(member.profile().avatarThumbnailURL());
    row->setLastActivity(member.lastActivity());
    row->setOnline(member.online());
    row->setDeletable(GroupMemberRoles::mayRemove(m_myRole, member.addedByMe()));
}

ChatMember *GroupMemberRows::makeRow(const GroupMember &member, bool admin)
{
    auto *row = new ChatMember(m_rowParent);
    row->setId(member.username());
    fill(row, member);
    if (admin)
        row->setAdmin(true);
    // Rows are looked up by the tables' keys, so a set has to be keyed by these same usernames.
    m_rows.insert(member.username(), row);
    // Wired after filling, so signals from the first setters do not reach the holder; an empty
    // function is allowed.
    if (m_wire)
        m_wire(row);
    return row;
}

void GroupMemberRows::deleteRow(ChatMember *row)
{
    if (!row)
        return;
    m_rows.remove(row->id());
    // Nothing the row still has queued may reach its list once it is going.
    row->disconnect();
    row->blockSignals(true);
    // The holder has to let go of the pointer before the row is destroyed.
    m_placement.take(row);
    row->hide();
    // Later: the row may be the sender whose signal brought the removal here.
    row->deleteLater();
}

bool GroupMemberRows::deleteRow(const QString &id, bool admin)
{
    ChatMember *found = rowOf(id);
    if (!found || found->isAdmin() != admin)
        return false;
    deleteRow(found);
    return true;
}

bool GroupMemberRows::remove(const QString &id)
{
    if (!m_admins.remove(id) && !m_members.remove(id))
        return false;
    deleteRow(rowOf(id));
    return true;
}

QHash<QString, GroupMember> GroupMemberRows::setWith(const GroupMember &member) const
{
    QHash<QString, GroupMember> set = m_members;
    set.insert(m_admins);
    // Inserted last, so this record replaces one already held under the same id.
    set.insert(member.username(), member);
    return set;
}

void GroupMemberRows::clear()
{
    // A copy, because deleteRow removes entries from m_rows during the loop.
    const QList<ChatMember *> all = m_rows.values();
    for (ChatMember *shown : all)
        deleteRow(shown);
    m_admins.clear();
    m_members.clear();
}
