#pragma once

#include <QString>

// The pictures the avatar and picture views draw with, and how they ask for downloaded
// pictures; shared by the media views.
namespace MediaResources {

// The type icons of default avatars: only their shape counts.
inline const QString kUserIcon = QStringLiteral(":/Images/profile_chat_default.png");
inline const QString kGroupIcon = QStringLiteral(":/Images/profile_group_default.png");
inline const QString kChannelIcon = QStringLiteral(":/Images/profile_channel_default.png");
// The selected mark of avatars and pictures, and the official badge.
inline const QString kCheckIcon = QStringLiteral(":/Images/ic_check_32.png");
inline const QString kOfficialIcon = QStringLiteral(":/Images/ic_official.png");
// The player bars' buttons.
inline const QString kPlayIcon = QStringLiteral(":/Images/ic_play_player.png");
inline const QString kPauseIcon = QStringLiteral(":/Images/ic_pause_player.png");
inline const QString kVolumeIcon = QStringLiteral(":/Images/ic_volume_player.png");
inline const QString kCloseIcon = QStringLiteral(":/Images/close.png");

// The download kind of avatars and backgrounds: the avatar-thumbnail queue; with the
// avatar-thumbnail storage kind the file always arrives as a picture.
constexpr int kAvatarThumbnailRequest = 1;

} // namespace MediaResources
