#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The tray icon's picture: the logo fitted into 22 x 22 with the unread count in a pill
// along its bottom, red, or dark gray when the count is not muted. Pure drawing, so it is
// the same with or without a system tray.
namespace TrayBadge {

// The logo's side in the tray and the pill's place and height on it.
constexpr int kIconSide = 22;
constexpr int kPillTop = 6;
constexpr int kPillHeight = 16;

// "۹۹+" above 99, the count's digits otherwise, nothing for 0.
QString text(int unread);
QPixmap draw(int unread, bool mute);
// The tray's icon of that badge. It hands out the one drawn picture (scaled down for a smaller
// tray) and keeps no copy elsewhere, so a replaced badge leaves nothing behind.
QIcon icon(int unread, bool mute);

} // namespace TrayBadge
