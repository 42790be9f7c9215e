#pragma once

#include "profiles/GroupMemberRows.h"

#include <QList>
#include <QString>

class ChatMember;
class RowColumn;

// Where a group's member rows stand in a RowColumn: the admins' rows (the owner among them)
// above the ordinary members', each list in the order its rows came. A keyword keeps only
// the rows whose name holds it, admins still first. A row that joins while a member set is
// being applied waits for the set's end, so the column is listed once per set. Rows are
// the GroupMemberRows' they come from; GUI thread.
class GroupMemberColumn
{
public:
    explicit GroupMemberColumn(RowColumn *column);

    // The placement for the GroupMemberRows that feeds the column.
    GroupMemberRows::Placement placement();
    // Applies a member set with the column listed once, at its end.
    GroupMemberRows::Changes apply(GroupMemberRows &rows, const QHash<QString, GroupMember> &set);
    // Lists the rows that hold keyword in their name (all rows when it is empty).
    void setKeyword(const QString &keyword);
    QString keyword() const { return m_keyword; }
    // Lists the rows again, with the keyword applied.
    void relist();

    RowColumn *column() const { return m_column; }
    // The rows of the two lists, in their order; the keyword does not apply.
    QList<ChatMember *> adminOrder() const { return m_adminOrder; }
    QList<ChatMember *> memberOrder() const { return m_memberOrder; }
    // The rows the column lists now.
    QList<ChatMember *> listedRows() const;

private:
    RowColumn *m_column;
    QList<ChatMember *> m_adminOrder;
    QList<ChatMember *> m_memberOrder;
    QString m_keyword;
    bool m_applying = false;
};
