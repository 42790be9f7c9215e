#pragma once

#include <QColor>
#include <QSize>

// The sizes many screens share, with their base values. Those marked "scaled at start" are
// multiplied by the interface scale once, by initScaleFactor, and are read as they are; the
// others keep their base value and each screen says whether it passes them through scale.
// Written once before the first window, read-only afterwards; GUI thread.

// Font pixel sizes (scaled at start); the argument of Fonts::getFont.
extern int NORMAL_FONT_SIZE;
extern int SMALL_FONT_SIZE;
extern int MESSAGE_FONT_SIZE;
extern int MENU_FONT_SIZE;
extern int TITLE_FONT_SIZE;
extern int TINY_FONT_SIZE;

// Other sizes scaled at start.
extern int PROFILE_HEADER_HEIGHT;
extern QSize FILE_PREVIEW_SIZE;
extern int MEDIA_MESSAGE_MIN_WIDTH;
extern int MESSAGE_DEFAULT_WIDTH;
extern int MESSAGE_MARGIN;
extern int MESSAGE_MIN_WIDTH;
extern int MESSAGE_MAX_WIDTH;
extern int CHAT_ITEM_HEIGHT;
extern int CHAT_ITEM_AVATAR_SIZE;
extern int CONTACT_ITEM_HEIGHT;
extern int CONTACT_AVATAR_SIZE;
extern int SETTING_AVATAR_SIZE;
extern int ICON_BUTTON_SIZE;
extern int THUMBNAIL_BASE_WIDTH;
extern int THUMBNAIL_BASE_HEIGHT;
extern int STICKER_BASE_SIZE;

// Sizes that keep their base value.
extern const int UPDATE_AVAILABLE_HEIGHT;
extern const QSize UPDATE_ICON_SIZE;
extern const QSize PLEASE_WAIT_SIZE;
extern const int FILE_MESSAGE_MIN_WIDTH;
extern const int SPINNER_SIZE;
extern const int LOADING_SIGN_HEIGHT;
extern const QSize EMOJI_POPUP_SIZE;
extern const int EMOJI_POPUP_HEADER_HEIGHT;
extern const int STICKER_COLUMNS;
extern const int STICKER_TAB_HEIGHT;
extern const int STICKER_MARKET_WIDTH;
extern const int STICKER_MARKET_HEIGHT;
extern const int STICKER_MARKET_HEADER_HEIGHT;
extern const int STICKER_MARKET_TITLE_FONT_SIZE;
extern const int STICKER_MARKET_SECTION_HEIGHT;
extern const int STICKER_PACKAGE_ITEM_HEIGHT;
extern const int STICKER_INFO_HEADER_HEIGHT;
extern const int MEMBER_AVATAR_SIZE;
extern const int GROUP_AVATAR_SIZE;
extern const int PROFILE_AVATAR_SIZE;
extern const int POLL_TEXT_MARGIN;
extern const int CHAT_HEADER_HEIGHT;
extern const int CHAT_HEADER_GAP;
extern const int CHAT_BAR_HEIGHT;
extern const int NOTIFICATION_BAR_HEIGHT;
extern const int COMPOSER_MAX_HEIGHT;
extern const int SELECT_ROW_ICON_SIZE;
extern const int SELECT_ROW_MARGIN;
extern const int SELECT_ROW_SPACING;
extern const int SELECT_ROW_PADDING;
extern const int SELECT_CHECK_SIZE;
extern const int AVATAR_UPLOAD_SIZE;
extern const int SEARCH_ICON_SIZE;
extern const int SEARCH_BAR_HEIGHT;
extern const int CONTENT_PANEL_MIN_WIDTH;
extern const int LOOKUP_MAX_WIDTH;
extern const int LOOKUP_MIN_WIDTH;
extern const QColor ACCENT_COLOR;

// Computed from the base values; the first three are scaled at start as whole sizes.
extern QSize STICKER_MESSAGE_SIZE;
extern QSize THUMBNAIL_DEFAULT_SIZE;
extern QSize THUMBNAIL_MAX_SIZE;
extern const QSize PROFILE_HEADER_ICON_SIZE;
extern const QSize EMOJI_POPUP_CONTENT_SIZE;
extern const int STICKER_LIST_HEIGHT;
extern const QSize STICKER_CELL_SIZE;
extern const int BANNER_HEIGHT;
extern const int STICKER_MARKET_LIST_HEIGHT;
extern const QSize STICKER_PACKAGE_ICON_SIZE;
extern const int STICKER_INFO_WIDTH;
extern const int STICKER_INFO_HEIGHT;
extern const int STICKER_INFO_TITLE_HEIGHT;
extern const int STICKER_INFO_TITLE_FONT_SIZE;
extern const int STICKER_INFO_CONTENT_HEIGHT;
extern const int STICKER_INFO_GRID_HEIGHT;

// Multiplies the sizes marked "scaled at start" by uiScaleFactor; called by initScaleFactor.
void scaleGlobalSizes();
