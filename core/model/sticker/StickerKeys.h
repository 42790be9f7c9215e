#pragma once

#include <QString>

// The JSON keys of the sticker server's replies and requests that the sticker records and
// the sticker server client share. Literal strings: copying one costs nothing.
// Dynamically initialised, so they are not for use in other static initialisers.
namespace StickerKeys {

// Packages and categories
inline const QString kId = QStringLiteral("ID");
inline const QString kPrice = QStringLiteral("Price");
inline const QString kThumbnail = QStringLiteral("Thumbnail");
inline const QString kTitle = QStringLiteral("Title");
inline const QString kDownloads = QStringLiteral("Downloads");
inline const QString kName = QStringLiteral("Name");
inline const QString kDescription = QStringLiteral("Description");

// Package details
inline const QString kAuthor = QStringLiteral("Author");
inline const QString kCategoryId = QStringLiteral("CategoryID");
inline const QString kDateAdded = QStringLiteral("DateAdded");
inline const QString kStars = QStringLiteral("Stars");
inline const QString kStarMean = QStringLiteral("StarMean");
inline const QString kStickersThumbnail = QStringLiteral("StickersThumbnail");
inline const QString kStarsOne = QStringLiteral("One");
inline const QString kStarsTwo = QStringLiteral("Two");
inline const QString kStarsThree = QStringLiteral("Three");
inline const QString kStarsFour = QStringLiteral("Four");
inline const QString kStarsFive = QStringLiteral("Five");

// A single sticker's image
inline const QString kStickerId = QStringLiteral("StickerID");
inline const QString kPackageId = QStringLiteral("PackageID");
inline const QString kPackageStickerId = QStringLiteral("PackageStickerID");
inline const QString kStickerVersion = QStringLiteral("StickerVersion");
inline const QString kFromUsername = QStringLiteral("FromUsername");
inline const QString kResolution = QStringLiteral("Resolution");
inline const QString kStickerUrl = QStringLiteral("StickerURL");

// Banners
inline const QString kBannerId = QStringLiteral("BannerId");
inline const QString kShowTime = QStringLiteral("ShowTime");
inline const QString kLocationUrl = QStringLiteral("LocationUrl");

} // namespace StickerKeys
