#include "profiles/GroupMemberColumn.h"

#include "kit/RowColumn.h"
#include "profiles/ChatMember.h"

GroupMemberColumn::GroupMemberColumn(RowColumn *column)
    : m_column(column)
{
}

GroupMemberRows::Placement GroupMemberColumn::placement()
{
    GroupMemberRows::Placement placement;
    placement.append = [this](ChatMember *row, bool admin) {
        // The column shows the rows in view itself; the others must not come up with it.
        row->hide();
        (admin ? m_adminOrder : m_memberOrder).append(row);
        if (!m_applying)
            relist();
    };
    placement.take = [this](ChatMember *row) {
        m_adminOrder.removeOne(row);
        m_memberOrder.removeOne(row);
        m_column->removeRow(row);
    };
    return placement;
}

GroupMemberRows::Changes GroupMemberColumn::apply(GroupMemberRows &rows, const QHash<QString, GroupMember> &set)
{
    // Each row joins its list with the keyword applied, so rows leave and join the lists
    // they belong to also during a search.
    m_applying = true;
    const GroupMemberRows::Changes changes = rows.apply(set);
    m_applying = false;
    relist();
    return changes;
}

void GroupMemberColumn::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
    relist();
}

void GroupMemberColumn::relist()
{
    QVector<QWidget *> listed;
    listed.reserve(m_adminOrder.size() + m_memberOrder.size());
    for (const QList<ChatMember *> *rows : {&m_adminOrder, &m_memberOrder}) {
        for (ChatMember *row : *rows) {
            // Compared in place: a lowered copy of each of a thousand names would cost the
            // keystroke more than the comparison.
            if (m_keyword.isEmpty() || row->name().contains(m_keyword, Qt::CaseInsensitive))
                listed.append(row);
        }
    }
    m_column->setRows(listed);
}

QList<ChatMember *> GroupMemberColumn::listedRows() const
{
    QList<ChatMember *> listed;
    for (QWidget *row : m_column->rows())
        listed << static_cast<ChatMember *>(row);
    return listed;
}
