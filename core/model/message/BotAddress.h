#pragma once

#include <QString>

// The host part of bot accounts' messaging addresses ("bot." and the service's domain),
// shared by every place that completes a bare bot id. A deployment setting with a
// built-in default; safe to read from any thread.
namespace BotAddress {

QString botDomain();
void setBotDomain(const QString &domain);

// The id as it stands when it already holds an at sign, otherwise the id, "@" and the
// bot domain.
QString completeBotId(const QString &botId);

} // namespace BotAddress
