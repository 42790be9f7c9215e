#include "managers/bots/BotManager.h"

#include "managers/bots/Bot.h"

BotManager::BotManager(QObject *parent)
    : AbstractManager(parent)
{
    m_requests.setBots(&m_bots);
    addReceiver(&m_requests);
}

bool BotManager::respondSendSeen(const QString &conversationId)
{
    return m_bots.contains(conversationId);
}

void BotManager::requestArchive(const MessageRequest &request)
{
    m_requests.processMessageRequest(request);
}

void BotManager::addBotObject(const BotData &data)
{
    if (data.id().isEmpty() || m_bots.contains(data.id()))
        return;
    auto *bot = new Bot(data, this);
    bot->initChat();
    m_bots.insert(data.id(), bot);
}

void BotManager::respondGetForwardDetails(const MessageForwardInfo &info)
{
    Q_UNUSED(info);
}

void BotManager::startLoading()
{
    m_store.openDB();
    QHash<QString, BotData> known;
    m_store.loadAllBots(&known);
    for (const BotData &data : qAsConst(known))
        addBotObject(data);
    emit loadingFinished();
}

void BotManager::removeAllDbs()
{
    m_store.removeDB();
}

void BotManager::processMessage(const Message &message)
{
    Q_UNUSED(message);
}

void BotManager::messageSent(const Message &message)
{
    Q_UNUSED(message);
}

void BotManager::messageSendFailed(const Message &message)
{
    Q_UNUSED(message);
}

void BotManager::incommingMessage(const Message &message)
{
    Q_UNUSED(message);
}

void BotManager::incommingMessageNotification(const Message &message)
{
    Q_UNUSED(message);
}

void BotManager::processControlMessage(const Message &message)
{
    Q_UNUSED(message);
}

QHash<QString, BotData> BotManager::loadAllBots() const
{
    QHash<QString, BotData> known;
    m_store.loadAllBots(&known);
    return known;
}
