#pragma once

#include <QString>

// The record keys of the messaging manager's database "xmppManagerDBname"; the queued
// messages are stored beside them under their own ids.
namespace MessagingKeys {

inline const QString DatabaseName = QStringLiteral("xmppManagerDBname");
inline const QString ChatServerConfig = QStringLiteral("chatServerConfig");
inline const QString LastTimeConnected = QStringLiteral("lastTimeConnectedOnXMPP");
inline const QString QueueMessageIds = QStringLiteral("_queueMessageIds");
inline const QString CurrentMessageId = QStringLiteral("_currentMessageId");
inline const QString ServerTimeOffset = QStringLiteral("serverTimeOffset");
// Beside the offset: where the local clock stood against the machine's clock when it was kept.
inline const QString ServerTimeReference = QStringLiteral("serverTimeReference");
// Rewritten to learn whether the database takes writes (before a message goes out).
inline const QString StoreProbe = QStringLiteral("_storeProbe");
// Beside the database's folder: the last acknowledged message, written in place.
inline const QString AcknowledgedMarkSuffix = QStringLiteral(".acknowledged");
// Beside the database's folder: the texts shown failed that no store could take.
inline const QString KeptFailedSuffix = QStringLiteral(".keptfailed");

// A message id that would land on one of the keys above.
inline bool isReserved(const QString &id)
{
    return id == ChatServerConfig || id == LastTimeConnected || id == QueueMessageIds
        || id == CurrentMessageId || id == ServerTimeOffset || id == ServerTimeReference || id == StoreProbe;
}

} // namespace MessagingKeys
