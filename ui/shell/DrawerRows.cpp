/*
 * Turns a constant table into the drawer's menu items, then adds the night-mode switch below them.
 * Texts are translated as the items are built, and the created pointers go back to the caller,
 * which connects their signals. The ids must stay equal to the row constants in the main window,
 * which picks a click's action by them.
 */
#include "shell/DrawerRows.h"

#include "appearance/NightModeWidget.h"
#include "kit/MenuItem.h"
#include "kit/UiScale.h"
#include "shell/SlidingMenu.h"

#include <QCoreApplication>

namespace DrawerRows {

namespace {

constexpr int kRowHeight = 35;

} // namespace

const char kContext[] = "MessengerMainWindow";

// QT_TRANSLATE_NOOP only marks a text for extraction; the lookup happens in addTo. Its context
// literal must equal kContext, or the translation is not found.
const Row kRows[] = {
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "New Channel"), ":/Images/ic_create_channel.png", "CreateNewChanel"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "New Group"), ":/Images/ic_create_group.png", "CreateGroup"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "_contactList"), ":/Images/ic_ContactList.png", "ContactList"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "StickerShop"), ":/Images/ic_sticker_market.png", "StickerMarket"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "_Support"), ":/Images/ic_Support.png", "Support"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "_settings"), ":/Images/ic_setting.png", "Setting"},
    {QT_TRANSLATE_NOOP("MessengerMainWindow", "_logout"), ":/Images/ic_exit.png", "Logout"},
};

const int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));

Added addTo(SlidingMenu *menu)
{
    Added added;
    for (const Row &row : kRows) {
        auto *item = new MenuItem(QCoreApplication::translate(kContext, row.textKey), QLatin1String(row.iconPath),
                                  QLatin1String(row.id));
        item->setFixedHeight(scale(kRowHeight));
        menu->addMenuItem(item);
        added.rows.append(item);
    }
    added.nightMode = new NightModeWidget;
    added.nightMode->setFixedHeight(scale(kRowHeight));
    menu->addMenuWidget(added.nightMode);
    return added;
}

} // namespace DrawerRows
