#pragma once

#include "model/command/Command.h"
#include "model/conversation/MessageRequest.h"
#include "model/entity/BotData.h"
#include "model/message/MessageForwardInfo.h"
#include "webapi/handlers/ApiStarterBase.h"
#include "webapi/handlers/ArchiveCallResult.h"
#include "webapi/handlers/RequestSlot.h"

#include <QVariant>

class BotArchiveApiHandler;
class BotDataAndAddApiHandler;
class BotDataApiHandler;

// The bot manager's way to the web API: bot data, bot data to add and bot chat history
// through child starters, and two procedures run here: a bot's open profile, and the bot
// behind forwarded messages, fetched once per bot and answering every message waiting for
// it. Owned by `BotManager`, which relays `start` and `commandResponse` and hands it every
// outcome. Core thread.
class BotApiHandler : public ApiStarterBase
{
    Q_OBJECT

public:
    explicit BotApiHandler(QObject *parent = nullptr);

    void startBotData(const QString &botId);
    void startBotDataAndAdd(const QString &botId);
    // A page of a bot chat: `count` messages older than the request's starting message
    // (the newest when empty). Requests for other kinds of chat are ignored.
    void startBotArchive(const MessageRequest &request);
    // Forgets the recorded tops of the bot chats' histories (the chat client connected).
    void clearArchiveReplacements();
    // One request per call, answered as `CMD_BotOpenProfile` without the bot's keyboard.
    void startBotOpenProfile(const QString &botId);
    // Asks for the bot a message was forwarded from. Only bot origins are served; a
    // detail already in flight or waiting is not asked again.
    void requestForwardDetails(const MessageForwardInfo &info);

signals:
    void botDataReceived(BotData data);
    void botDataToAddReceived(BotData data);
    void botArchiveReceived(ArchiveCallResult acr);
    void respondForwardDetailToUI(MessageForwardInfo mfi, BotData info);
    void commandResponse(Command cmd, QVariant var);

public slots:
    // Open profile and forward details are read here; the rest goes to the children.
    void processReply(ApiProcedure::Type procedure, QJsonObject replyObject) override;
    // A failed forward detail lets the next one go; open-profile failures are dropped.
    void result(ApiProcedure::Type procedure, int resultCode) override;

private:
    void processBotOpenProfileReply(const QJsonObject &reply);
    // Answers the detail in flight and, from the one bot fetched, every waiting detail
    // forwarded from that bot.
    void processForwardDetailsReply(const QJsonObject &reply);

    BotDataApiHandler *botDataApiHandler;
    BotArchiveApiHandler *botArchiveApiHandler;
    BotDataAndAddApiHandler *botDataAndAddApiHandler;
    RequestSlot<MessageForwardInfo> m_forwardDetails;
};
