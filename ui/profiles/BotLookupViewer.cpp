#include "profiles/BotLookupViewer.h"

namespace {

// A bot's popup writes larger than the others.
constexpr int kTitleSize = 25;
constexpr int kTextSize = 23;

} // namespace

BotLookupViewer::BotLookupViewer(QWidget *parent)
    : LookupViewer("_viewBot", "_cancel", parent)
{
    setTextSizes(kTitleSize, kTextSize);
}

void BotLookupViewer::setBotData(const BotData &bot)
{
    m_bot = bot;
    // Bots take the channel kind of letter avatar; a bot has no member count.
    showItem(ConversationType::Channel, bot.id(), bot.avatarThumbnailURL(), bot.name(), QString(), QString(),
             bot.description());
}

void BotLookupViewer::act()
{
    emit command(CMD_ViewBot, QVariant::fromValue(m_bot));
}
