#pragma once

#include "managers/StoredManager.h"
#include "model/entity/Contact.h"
#include "model/message/Message.h"

#include <QXmppClient.h>
#include <QXmppMessage.h>

// The messaging manager: the chat-server record and the outgoing queue in
// "xmppManagerDBname", and the messaging client. Created and owned by the central
// manager; core thread. For now it takes its turn in loading, reset and logout, asks
// for chat-server credentials ("Salam") and keeps what the reply hands it.
class XMPPManager : public StoredManager
{
    Q_OBJECT

public:
    explicit XMPPManager(QObject *parent = nullptr);

    // Connects with the stored chat-server record; false when there is none to use.
    bool connectToServerUsingCredentials();
    // Asks the web API for the chat servers and the credentials.
    void startSalam();
    void setSalamAuthValue(const QString &value);
    void setSalamEncMethod(const QString &value);
    QXmppClient::State clientState() const;
    // Stops the chat connection for the rest of the run.
    void stopChatConnection();

    void blockUser(const Contact &contact);
    void requestLastSeen(const QString &userId);
    void sendMessage(const Message &message);
    void sendChatState(const QString &chatId, QXmppMessage::State state);

signals:
    void chatServerStateChanged(QXmppClient::State state);

public slots:
    // The web API took a new device id: the connection's resource changes with it.
    void newDeviceIdSet();

private:
    QString m_salamAuthValue;
    QString m_salamEncMethod;
};
