/*
 * Hands the parts of a found user to the base viewer for display and keeps the whole lookup, which
 * the action sends on by signal.
 */
#include "profiles/UserLookupViewer.h"

UserLookupViewer::UserLookupViewer(QWidget *parent)
    : LookupViewer("_SendMsg", "_Return", parent)
{
}

void UserLookupViewer::setUserLookup(const UserLookup &lookup)
{
    m_lookup = lookup;
    showItem(ConversationType::User, lookup.userID(), lookup.avatarThumbnailURL(), lookup.nickname(),
             QStringLiteral("@") + lookup.username(), QString(), lookup.motto());
}

void UserLookupViewer::act()
{
    emit sendUserMessage(m_lookup);
}
