/*
 * Shows a found channel through the common lookup popup and keeps its record, from which the
 * action later takes the id to send with the preview command.
 */
#include "profiles/ChannelLookupViewer.h"

#include "chat/ChatWindowTitle.h"

ChannelLookupViewer::ChannelLookupViewer(QWidget *parent)
    : LookupViewer("_Preview", "_Return", parent)
{
}

QString ChannelLookupViewer::webAddress(const QString &link)
{
    // Without a link the result is empty, not the bare base address; no separator is put between
    // base and link.
    return link.isEmpty() ? QString() : ChatWindowTitle::channelWebBase() + link;
}

void ChannelLookupViewer::setChannelLookup(const ChannelLookup &lookup)
{
    m_lookup = lookup;
    // A channel that does not say how many follow it shows no count.
    const QString members = lookup.membersCount() != 0 ? membersText(lookup.membersCount()) : QString();
    showItem(ConversationType::Channel, lookup.id(), lookup.avatarThumbnailURL(), lookup.name(),
             webAddress(lookup.link()), members, lookup.description());
}

void ChannelLookupViewer::act()
{
    emit command(CMD_ChannelPreview, m_lookup.id());
}
