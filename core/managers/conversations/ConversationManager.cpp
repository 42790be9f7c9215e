#include "managers/conversations/ConversationManager.h"

ConversationManager::ConversationManager(QObject *parent)
    : AbstractManager(parent)
{
}

void ConversationManager::importConversationData(const QMap<QString, QString> &data)
{
    Q_UNUSED(data);
}

void ConversationManager::sendSelfSeenMessage(const QString &conversationId)
{
    Q_UNUSED(conversationId);
}
