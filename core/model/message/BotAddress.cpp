/*
 * Keeps one process-wide bot domain behind a mutex and uses it to complete ids that have no host
 * part.
 */
#include "model/message/BotAddress.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

const QString DefaultBotDomain = QStringLiteral("bot.kelvaniplus.com");

QMutex &domainLock()
{
    static QMutex lock;
    return lock;
}

QString &domainValue()
{
    static QString domain = DefaultBotDomain;
    return domain;
}

} // namespace

namespace BotAddress {

QString botDomain()
{
    QMutexLocker locker(&domainLock());
    // The returned copy is made before the lock is released, so a setBotDomain() on another thread
    // cannot disturb it.
    return domainValue();
}

void setBotDomain(const QString &domain)
{
    QMutexLocker locker(&domainLock());
    domainValue() = domain;
}

QString completeBotId(const QString &botId)
{
    if (botId.contains(QLatin1Char('@')))
        return botId;
    return botId + QLatin1Char('@') + botDomain();
}

} // namespace BotAddress
