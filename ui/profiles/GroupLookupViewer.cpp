/*
 * Shows a found group on the shared lookup page and, when its action runs, emits the join command
 * with that record.
 */
#include "profiles/GroupLookupViewer.h"

GroupLookupViewer::GroupLookupViewer(QWidget *parent)
    : LookupViewer("_Join", "_Return", parent)
{
}

void GroupLookupViewer::setGroupLookup(const GroupLookup &lookup)
{
    // Kept because act() sends the whole record, not the shown texts.
    m_lookup = lookup;
    showItem(ConversationType::Group, lookup.jid(), lookup.avatarThumbnailURL(), lookup.name(),
             QString(), membersText(lookup.membersCount()), lookup.description());
}

void GroupLookupViewer::act()
{
    emit command(CMD_GroupJoin, QVariant::fromValue(m_lookup));
}
