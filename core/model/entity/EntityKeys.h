#pragma once

#include <QString>

// The JSON keys that several entity records share (profiles, contacts, channel, group and
// bot records, lookups and members); a key only one record uses stays in its .cpp.
// Literal strings: copying one costs nothing. Dynamically initialised, so they are not for
// use in other static initialisers.
namespace EntityKeys {

// Records of channels, groups and bots
inline const QString kID = QStringLiteral("ID");
inline const QString kName = QStringLiteral("Name");
inline const QString kDescription = QStringLiteral("Description");
inline const QString kLink = QStringLiteral("Link");
inline const QString kAvatarURL = QStringLiteral("AvatarURL");
inline const QString kAvatarThumbnailURL = QStringLiteral("AvatarThumbnailURL");
inline const QString kMembersCount = QStringLiteral("MembersCount");
inline const QString kCreationDate = QStringLiteral("CreationDate");
inline const QString kReplyAllowed = QStringLiteral("ReplyAllowed");
inline const QString kOwnerUsername = QStringLiteral("OwnerUsername");
inline const QString kCategoryId = QStringLiteral("CategoryId");
inline const QString kJoinToken = QStringLiteral("JoinToken");
inline const QString kMyRole = QStringLiteral("MyRole");

// Stored form only: never sent, never taken from the server
inline const QString kMute = QStringLiteral("_mute");

// Users and members
inline const QString kMemberID = QStringLiteral("MemberID");
inline const QString kUsername = QStringLiteral("Username");
inline const QString kNickname = QStringLiteral("Nickname");
inline const QString kMotto = QStringLiteral("Motto");
inline const QString kRole = QStringLiteral("Role");
inline const QString kCanReply = QStringLiteral("CanReply");
inline const QString kOfficialUser = QStringLiteral("OfficialUser");
inline const QString kLastActivity = QStringLiteral("LastActivity");

} // namespace EntityKeys
