#pragma once

#include <QString>

// The wire keys and row words of the landing and category pages the server composes.
namespace LandingKeys {

// A landing page.
inline const QString LandingPageId = QStringLiteral("LandingPageId");
inline const QString Rows = QStringLiteral("Rows");

// A row.
inline const QString Type = QStringLiteral("ty");
inline const QString Items = QStringLiteral("Items");
inline const QString SliderInterval = QStringLiteral("in");
inline const QString Nu = QStringLiteral("nu");
inline const QString HaveMore = QStringLiteral("hm");
inline const QString HeightPercent = QStringLiteral("h");

// Shared by rows and items.
inline const QString Title = QStringLiteral("ti");
inline const QString Order = QStringLiteral("o");
inline const QString Id = QStringLiteral("id");
inline const QString Image = QStringLiteral("im");

// An item.
inline const QString Action = QStringLiteral("a");
inline const QString ActionData = QStringLiteral("ad");
inline const QString Subtitle = QStringLiteral("st");
inline const QString ButtonText = QStringLiteral("bt");
inline const QString ButtonAction = QStringLiteral("ba");
inline const QString ButtonActionData = QStringLiteral("bad");
inline const QString WidthFactor = QStringLiteral("w");

// A category page.
inline const QString CategoryTitle = QStringLiteral("Title");
inline const QString CategoryId = QStringLiteral("CategoryId");
inline const QString CategoryImage = QStringLiteral("Image");

} // namespace LandingKeys
