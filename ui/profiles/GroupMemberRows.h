#pragma once

#include "model/entity/GroupMember.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class ChatMember;
class QWidget;

// The rows of a group's admins and ordinary members, kept in line with the
// member sets the core sends: a set removes the rows of members who left or changed list,
// refreshes in place the rows whose name, picture or activity changed, and appends rows for
// newcomers at the end of their list (the owner stands with the admins). Rows untouched by a
// set are neither rebuilt nor moved. Where the rows stand is the holder's (a column of rows
// on the profile page and in the searchable member list). The owner widget owns the rows;
// GUI thread.
class GroupMemberRows
{
public:
    // What one member set did.
    struct Changes {
        int added = 0;
        int removed = 0;
        int refreshed = 0;
    };

    // Where rows stand: a new row goes to the end of its list; a row that goes is taken out.
    struct Placement {
        std::function<void(ChatMember *row, bool admin)> append;
        std::function<void(ChatMember *row)> take;
    };

    // Rows become children of rowParent; wire connects each new row's signals.
    GroupMemberRows(QWidget *rowParent, Placement placement, std::function<void(ChatMember *)> wire);

    // The shown name of the signed-in user's row.
    void setSelfName(const QString &name) { m_selfName = name; }
    // The viewer's role; rows shown already offer removal as the new role allows.
    void setMyRole(int role);
    int myRole() const { return m_myRole; }

    Changes apply(const QHash<QString, GroupMember> &set);
    // Takes the member out of whichever table holds him and deletes his row, wherever it
    // stands now; false when neither table holds him.
    bool remove(const QString &id);
    // Deletes the row of that id when it is marked admin as asked; false when there is no
    // such row. The tables stay as they are.
    bool deleteRow(const QString &id, bool admin);
    // The members of both tables, with `member` among them: applied, it brings back the
    // row of a member whose removal failed.
    QHash<QString, GroupMember> setWith(const GroupMember &member) const;
    // The row of that id wherever it stands, or null.
    ChatMember *rowOf(const QString &id) const { return m_rows.value(id); }
    // Deletes every row and empties both tables.
    void clear();

    QHash<QString, GroupMember> admins() const { return m_admins; }
    QHash<QString, GroupMember> members() const { return m_members; }
    void setAdmins(const QHash<QString, GroupMember> &admins) { m_admins = admins; }
    void setMembers(const QHash<QString, GroupMember> &members) { m_members = members; }

private:
    ChatMember *makeRow(const GroupMember &member, bool admin);
    void fill(ChatMember *row, const GroupMember &member) const;
    void deleteRow(ChatMember *row);
    // Drops from table the members the set no longer lists in that list; refreshes the
    // kept ones whose shown fields changed.
    void reconcile(QHash<QString, GroupMember> &table, int list, const QHash<QString, GroupMember> &set,
                   Changes &changes);

    QWidget *m_rowParent;
    Placement m_placement;
    std::function<void(ChatMember *)> m_wire;
    QHash<QString, GroupMember> m_admins;
    QHash<QString, GroupMember> m_members;
    // Every row by its member's id, so that a set of a thousand finds each in one step.
    QHash<QString, ChatMember *> m_rows;
    QString m_selfName;
    int m_myRole = 0;
};
