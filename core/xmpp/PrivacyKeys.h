#pragma once

#include <QString>

// The words of the privacy-list protocol ("jabber:iq:privacy") as the block list speaks it.
namespace PrivacyKeys {

inline const QString Namespace = QStringLiteral("jabber:iq:privacy");
inline const QString Query = QStringLiteral("query");
inline const QString List = QStringLiteral("list");
inline const QString Item = QStringLiteral("item");
inline const QString Active = QStringLiteral("active");
inline const QString Default = QStringLiteral("default");
inline const QString Xmlns = QStringLiteral("xmlns");
inline const QString Name = QStringLiteral("name");
inline const QString Action = QStringLiteral("action");
inline const QString Order = QStringLiteral("order");
inline const QString Type = QStringLiteral("type");
inline const QString Value = QStringLiteral("value");
inline const QString AllowWord = QStringLiteral("allow");
inline const QString DenyWord = QStringLiteral("deny");
inline const QString JidWord = QStringLiteral("jid");
// The one list the client keeps.
inline const QString MyBlockList = QStringLiteral("MY_BLOCK_LIST");

} // namespace PrivacyKeys
