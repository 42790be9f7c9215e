#include "managers/chats/ChatManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("chatManagerDB");
}

ChatManager::ChatManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

QMap<QString, QString> ChatManager::getConversationDBData() const
{
    return {};
}

QStringList ChatManager::recipients() const
{
    return {};
}

bool ChatManager::respondSendSeen(const QString &conversationId)
{
    Q_UNUSED(conversationId);
    return false;
}

void ChatManager::respondGetChatMessages(const MessageRequest &request)
{
    Q_UNUSED(request);
}

void ChatManager::removeSimpleChat(const QString &userId)
{
    Q_UNUSED(userId);
}

void ChatManager::setFilePath(const Message &message)
{
    Q_UNUSED(message);
}

bool ChatManager::draftReplyMessage(const DraftMessage &draft, Message *out)
{
    Q_UNUSED(draft);
    Q_UNUSED(out);
    return false;
}
