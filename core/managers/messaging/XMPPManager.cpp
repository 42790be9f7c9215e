#include "managers/messaging/XMPPManager.h"

namespace {
const QString kDatabaseName = QStringLiteral("xmppManagerDBname");
}

XMPPManager::XMPPManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
}

bool XMPPManager::connectToServerUsingCredentials()
{
    return false;
}

void XMPPManager::startSalam()
{
    emit start(ApiProcedure::Salam);
}

void XMPPManager::setSalamAuthValue(const QString &value)
{
    m_salamAuthValue = value;
}

void XMPPManager::setSalamEncMethod(const QString &value)
{
    m_salamEncMethod = value;
}

QXmppClient::State XMPPManager::clientState() const
{
    return QXmppClient::DisconnectedState;
}

void XMPPManager::stopChatConnection()
{
}

void XMPPManager::blockUser(const Contact &contact)
{
    Q_UNUSED(contact);
}

void XMPPManager::requestLastSeen(const QString &userId)
{
    Q_UNUSED(userId);
}

void XMPPManager::sendMessage(const Message &message)
{
    Q_UNUSED(message);
}

void XMPPManager::sendChatState(const QString &chatId, QXmppMessage::State state)
{
    Q_UNUSED(chatId);
    Q_UNUSED(state);
}

void XMPPManager::newDeviceIdSet()
{
}
