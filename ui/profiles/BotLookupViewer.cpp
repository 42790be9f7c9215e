#include "profiles/BotLookupViewer.h"

BotLookupViewer::BotLookupViewer(QWidget *parent)
    : LookupViewer("_viewBot", parent)
{
}

void BotLookupViewer::setBotData(const BotData &bot)
{
    m_bot = bot;
    // Bots take the channel kind of letter avatar.
    showItem(ConversationType::Channel, bot.id(), bot.avatarThumbnailURL(), bot.name(), QString(),
             bot.description());
}

void BotLookupViewer::act()
{
    emit command(CMD_ViewBot, QVariant::fromValue(m_bot));
}
