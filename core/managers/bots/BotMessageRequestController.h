#pragma once

#include "managers/bots/BotDataControllerBase.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"

#include <QSet>

// Answers the first message-page request of each bot chat in a run from the bot's local
// store; later pages come from the server archive the bot manager asks for. A member of
// the bot manager, hung under it as a command receiver; core thread.
class BotMessageRequestController : public BotDataControllerBase
{
    Q_OBJECT

public:
    explicit BotMessageRequestController(QObject *parent = nullptr);

    void processMessageRequest(const MessageRequest &request);
    void sendReply(const MessageReply &reply);
    // True when the chat was answered before in this run; otherwise marks it.
    bool markAnswered(const QString &chatId);

public slots:
    void processCommand(Command command, QVariant input) override;

private:
    QSet<QString> m_answered;
};
