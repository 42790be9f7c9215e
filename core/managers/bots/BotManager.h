#pragma once

#include "managers/AbstractManager.h"
#include "managers/bots/BotDBController.h"
#include "managers/bots/BotMessageRequestController.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageForwardInfo.h"

// Keeps the bots the user talks to (their records in the bot store) and answers bot
// chats. Created and owned by the central manager; core thread. Closes the loading chain;
// keeps its data through the server-ordered reset. For now it loads the known bots from
// the store, answers their first message page locally and removes the store at logout.
class BotManager : public AbstractManager
{
    Q_OBJECT

public:
    explicit BotManager(QObject *parent = nullptr);

    // True when the conversation is a known bot's.
    bool respondSendSeen(const QString &conversationId);
    void requestArchive(const MessageRequest &request);
    void respondGetForwardDetails(const MessageForwardInfo &info);

    // Message traffic from the central manager: the user's message to a bot, its
    // acknowledgement or failure, a bot's message and the notice of it, control messages.
    void processMessage(const Message &message);
    void messageSent(const Message &message);
    void messageSendFailed(const Message &message);
    void incommingMessage(const Message &message);
    void incommingMessageNotification(const Message &message);
    void processControlMessage(const Message &message);
    // The known bots by id, as the conversation list starts from them.
    QHash<QString, BotData> loadAllBots() const;

public slots:
    void startLoading() override;
    void removeAllDbs() override;

private:
    void addBotObject(const BotData &data);

    BotDBController m_store;
    BotMessageRequestController m_requests;
    BotDataControllerBase::BotTable m_bots;
};
