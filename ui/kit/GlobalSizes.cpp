/*
 * Defines the sizes and the accent colour that screens share. Fixed base values in the unnamed
 * namespace feed both the plain sizes and the ones computed from them, so a computed size does not
 * depend on whether scaling has already happened. The non-const variables start at their base
 * values and are overwritten in place by scaleGlobalSizes, which has to run once, before anything
 * reads them as final pixels. The const ones keep their base value for the whole run.
 */
#include "kit/GlobalSizes.h"

#include "kit/UiScale.h"

namespace {

// Base values the computed sizes are built from, never the scaled ones.
constexpr int kMessageMargin = 7;
constexpr int kThumbnailBaseWidth = 300;
constexpr int kThumbnailBaseHeight = 800;
constexpr int kStickerBaseSize = 220;
constexpr int kProfileHeaderHeight = 40;
constexpr int kEmojiPopupWidth = 340;
constexpr int kEmojiPopupHeight = 400;
constexpr int kEmojiPopupHeaderHeight = 40;
constexpr int kStickerColumns = 5;
constexpr int kStickerTabHeight = 40;
constexpr int kStickerMarketWidth = 400;
constexpr int kStickerMarketHeight = 600;
constexpr int kStickerMarketHeaderHeight = 50;
constexpr int kStickerMarketSectionHeight = 40;
constexpr int kStickerMarketTitleFontSize = 20;
constexpr int kStickerPackageItemHeight = 60;
constexpr int kStickerInfoHeaderHeight = 200;
// 400 - (40 + 4) = 356: the popup's height less its header and 4 more pixels.
constexpr int kEmojiPopupContentHeight = kEmojiPopupHeight - (kEmojiPopupHeaderHeight + 4);
// Integer division drops the fraction: 400 / 3 gives 133.
constexpr int kBannerHeight = kStickerMarketWidth / 3;
constexpr int kStickerInfoContentHeight = kStickerMarketHeight - kStickerMarketHeaderHeight;

} // namespace

int NORMAL_FONT_SIZE = 21;
int SMALL_FONT_SIZE = 20;
int MESSAGE_FONT_SIZE = 19;
int MENU_FONT_SIZE = 23;
int TITLE_FONT_SIZE = 28;
int TINY_FONT_SIZE = 14;

// Starts from the constant because this variable is rewritten by scaling, while the icon size
// computed further down needs the base height.
int PROFILE_HEADER_HEIGHT = kProfileHeaderHeight;
QSize FILE_PREVIEW_SIZE(350, 350);
int MEDIA_MESSAGE_MIN_WIDTH = 210;
int MESSAGE_DEFAULT_WIDTH = 300;
int MESSAGE_MARGIN = kMessageMargin;
int MESSAGE_MIN_WIDTH = 170;
int MESSAGE_MAX_WIDTH = 390;
int CHAT_ITEM_HEIGHT = 60;
int CHAT_ITEM_AVATAR_SIZE = 45;
int CONTACT_ITEM_HEIGHT = 60;
int CONTACT_AVATAR_SIZE = 50;
int SETTING_AVATAR_SIZE = 80;
int ICON_BUTTON_SIZE = 30;
int THUMBNAIL_BASE_WIDTH = kThumbnailBaseWidth;
int THUMBNAIL_BASE_HEIGHT = kThumbnailBaseHeight;
int STICKER_BASE_SIZE = kStickerBaseSize;

// A const at namespace scope is private to its source file by default; the extern declarations in
// the header, included above, are what let other files link to these.
const int UPDATE_AVAILABLE_HEIGHT = 50;
const QSize UPDATE_ICON_SIZE(70, 70);
const QSize PLEASE_WAIT_SIZE(300, 200);
const int FILE_MESSAGE_MIN_WIDTH = 250;
const int SPINNER_SIZE = 24;
const int LOADING_SIGN_HEIGHT = 30;
const QSize EMOJI_POPUP_SIZE(kEmojiPopupWidth, kEmojiPopupHeight);
const int EMOJI_POPUP_HEADER_HEIGHT = kEmojiPopupHeaderHeight;
const int STICKER_COLUMNS = kStickerColumns;
const int STICKER_TAB_HEIGHT = kStickerTabHeight;
const int STICKER_MARKET_WIDTH = kStickerMarketWidth;
const int STICKER_MARKET_HEIGHT = kStickerMarketHeight;
const int STICKER_MARKET_HEADER_HEIGHT = kStickerMarketHeaderHeight;
const int STICKER_MARKET_TITLE_FONT_SIZE = kStickerMarketTitleFontSize;
const int STICKER_MARKET_SECTION_HEIGHT = kStickerMarketSectionHeight;
const int STICKER_PACKAGE_ITEM_HEIGHT = kStickerPackageItemHeight;
const int STICKER_INFO_HEADER_HEIGHT = kStickerInfoHeaderHeight;
const int MEMBER_AVATAR_SIZE = 45;
const int GROUP_AVATAR_SIZE = 120;
const int PROFILE_AVATAR_SIZE = 120;
const int POLL_TEXT_MARGIN = 10;
const int CHAT_HEADER_HEIGHT = 50;
const int CHAT_HEADER_GAP = 5;
const int CHAT_BAR_HEIGHT = 50;
const int NOTIFICATION_BAR_HEIGHT = 40;
const int COMPOSER_MAX_HEIGHT = 200;
const int SELECT_ROW_ICON_SIZE = 20;
const int SELECT_ROW_MARGIN = 10;
const int SELECT_ROW_SPACING = 10;
const int SELECT_ROW_PADDING = 10;
const int SELECT_CHECK_SIZE = 15;
const int AVATAR_UPLOAD_SIZE = 156;
const int SEARCH_ICON_SIZE = 32;
const int SEARCH_BAR_HEIGHT = 32;
const int CONTENT_PANEL_MIN_WIDTH = 256;
const int LOOKUP_MAX_WIDTH = 400;
const int LOOKUP_MIN_WIDTH = 300;
// Built by code that runs at program start, unlike the plain numbers, so a static initializer in
// another source file may run before it is set.
const QColor ACCENT_COLOR(QStringLiteral("#527ea5"));

QSize STICKER_MESSAGE_SIZE(kStickerBaseSize, kStickerBaseSize);
// The margin is taken off both sides before scaling: 300 - 2 * 7 = 286. At a factor of 1.5 the
// whole size becomes 429, whereas subtracting an already rounded margin of 10 or 11 from 450 would
// give 430 or 428.
QSize THUMBNAIL_DEFAULT_SIZE(kThumbnailBaseWidth - 2 * kMessageMargin, kThumbnailBaseWidth - 2 * kMessageMargin);
QSize THUMBNAIL_MAX_SIZE(kThumbnailBaseWidth - 2 * kMessageMargin, kThumbnailBaseHeight - 2 * kMessageMargin);
// Stays at 20x20 while PROFILE_HEADER_HEIGHT grows with the interface scale, so the two match only
// if the icon is scaled where it is used.
const QSize PROFILE_HEADER_ICON_SIZE(kProfileHeaderHeight - 20, kProfileHeaderHeight - 20);
const QSize EMOJI_POPUP_CONTENT_SIZE(kEmojiPopupWidth, kEmojiPopupContentHeight);
const int STICKER_LIST_HEIGHT = kEmojiPopupContentHeight - kStickerTabHeight;
// 340 / 5 - 4 = 64, so a row of five cells takes 320 and leaves 20 pixels of the popup's width.
const QSize STICKER_CELL_SIZE(kEmojiPopupWidth / kStickerColumns - 4, kEmojiPopupWidth / kStickerColumns - 4);
const int BANNER_HEIGHT = kBannerHeight;
// What remains under the header, banner and section: 600 - 50 - 133 - 40 - 5 = 372. Changing the
// market's width changes the banner and therefore this height too.
const int STICKER_MARKET_LIST_HEIGHT =
    kStickerMarketHeight - kStickerMarketHeaderHeight - kBannerHeight - kStickerMarketSectionHeight - 5;
const QSize STICKER_PACKAGE_ICON_SIZE(kStickerPackageItemHeight - 5, kStickerPackageItemHeight - 5);
const int STICKER_INFO_WIDTH = kStickerMarketWidth;
const int STICKER_INFO_HEIGHT = kStickerMarketHeight;
const int STICKER_INFO_TITLE_HEIGHT = kStickerMarketHeaderHeight;
const int STICKER_INFO_TITLE_FONT_SIZE = kStickerMarketTitleFontSize;
const int STICKER_INFO_CONTENT_HEIGHT = kStickerInfoContentHeight;
// 550 - 200 - 5 = 345, the content height less the info header and a gap of 5.
const int STICKER_INFO_GRID_HEIGHT = kStickerInfoContentHeight - kStickerInfoHeaderHeight - 5;

// Overwrites each variable with its scaled value and keeps no record of having run: at a factor of
// 1.5 a second call would take CHAT_ITEM_HEIGHT from 90 to 135.
void scaleGlobalSizes()
{
    // A new size meant to scale must be listed exactly once, here or among the QSize pointers
    // below: left out it keeps its base value, listed twice it is scaled twice.
    int *const scaledAtStart[] = {
        &NORMAL_FONT_SIZE, &SMALL_FONT_SIZE, &MESSAGE_FONT_SIZE, &MENU_FONT_SIZE, &TITLE_FONT_SIZE,
        &TINY_FONT_SIZE, &PROFILE_HEADER_HEIGHT, &MEDIA_MESSAGE_MIN_WIDTH, &MESSAGE_DEFAULT_WIDTH,
        &MESSAGE_MARGIN, &MESSAGE_MIN_WIDTH, &MESSAGE_MAX_WIDTH, &CHAT_ITEM_HEIGHT, &CHAT_ITEM_AVATAR_SIZE,
        &CONTACT_ITEM_HEIGHT, &CONTACT_AVATAR_SIZE, &SETTING_AVATAR_SIZE, &ICON_BUTTON_SIZE,
        &THUMBNAIL_BASE_WIDTH, &THUMBNAIL_BASE_HEIGHT, &STICKER_BASE_SIZE,
    };
    for (int *size : scaledAtStart)
        *size = scale(*size);
    QSize *const sizesScaledAtStart[] = {&FILE_PREVIEW_SIZE, &STICKER_MESSAGE_SIZE, &THUMBNAIL_DEFAULT_SIZE,
                                         &THUMBNAIL_MAX_SIZE};
    for (QSize *size : sizesScaledAtStart)
        *size = scale(*size);
}
