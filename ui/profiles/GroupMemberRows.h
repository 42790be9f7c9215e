#pragma once

#include "model/entity/GroupMember.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class ChatMember;
class QVBoxLayout;
class QWidget;

// The rows of a group's admins and ordinary members in two layouts, kept in line with the
// member sets the core sends: a set removes the rows of members who left or changed list,
// refreshes in place the rows whose name, picture or activity changed, and appends rows for
// newcomers at the end of their list (the owner stands with the admins). Rows untouched by a
// set are neither rebuilt nor moved. Both the profile page's lists and the searchable member
// list hold one. The owner widget owns the rows; GUI thread.
class GroupMemberRows
{
public:
    // What one member set did.
    struct Changes {
        int added = 0;
        int removed = 0;
        int refreshed = 0;
    };

    // Rows become children of rowParent; wire connects each new row's signals.
    GroupMemberRows(QWidget *rowParent, QVBoxLayout *admins, QVBoxLayout *members,
                    std::function<void(ChatMember *)> wire);

    // The shown name of the signed-in user's row.
    void setSelfName(const QString &name) { m_selfName = name; }
    // The viewer's role; rows shown already offer removal as the new role allows.
    void setMyRole(int role);
    int myRole() const { return m_myRole; }

    Changes apply(const QHash<QString, GroupMember> &set);
    // Takes the member out of whichever table holds him and deletes his row, wherever it
    // stands now; false when neither table holds him.
    bool remove(const QString &id);
    // The row of that id if the layout holds it, or null.
    ChatMember *rowIn(QVBoxLayout *layout, const QString &id) const;
    // Deletes the row of that id if the layout holds it; false when it does not. The
    // tables stay as they are.
    bool deleteRowIn(QVBoxLayout *layout, const QString &id);
    // The row of that id wherever it stands (a search gathers both lists in the members
    // layout), or null.
    ChatMember *rowOf(const QString &id) const { return m_rows.value(id); }
    // Deletes every row of both layouts (other items stay) and empties both tables.
    void clear();

    QHash<QString, GroupMember> admins() const { return m_admins; }
    QHash<QString, GroupMember> members() const { return m_members; }
    void setAdmins(const QHash<QString, GroupMember> &admins) { m_admins = admins; }
    void setMembers(const QHash<QString, GroupMember> &members) { m_members = members; }
    // The rows of a layout in their order.
    static QList<ChatMember *> rows(QVBoxLayout *layout);

private:
    ChatMember *makeRow(const GroupMember &member, bool admin);
    void fill(ChatMember *row, const GroupMember &member) const;
    void deleteRow(ChatMember *row);
    // Drops from table the members the set no longer lists in that list; refreshes the
    // kept ones whose shown fields changed.
    void reconcile(QHash<QString, GroupMember> &table, int list, const QHash<QString, GroupMember> &set,
                   Changes &changes);

    QWidget *m_rowParent;
    QVBoxLayout *m_adminLayout;
    QVBoxLayout *m_memberLayout;
    std::function<void(ChatMember *)> m_wire;
    QHash<QString, GroupMember> m_admins;
    QHash<QString, GroupMember> m_members;
    // Every row by its member's id, so that a set of a thousand finds each in one step.
    QHash<QString, ChatMember *> m_rows;
    QString m_selfName;
    int m_myRole = 0;
};
