#include "managers/bots/BotManager.h"

BotManager::BotManager(QObject *parent)
    : AbstractManager(parent)
{
}

bool BotManager::respondSendSeen(const QString &conversationId)
{
    return m_store.botIds().contains(conversationId);
}

void BotManager::requestArchive(const MessageRequest &request)
{
    Q_UNUSED(request);
}

void BotManager::respondGetForwardDetails(const MessageForwardInfo &info)
{
    Q_UNUSED(info);
}

void BotManager::startLoading()
{
    m_store.openDB();
    emit loadingFinished();
}

void BotManager::removeAllDbs()
{
    m_store.removeDB();
}
