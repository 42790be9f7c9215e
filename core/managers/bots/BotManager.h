#pragma once

#include "managers/AbstractManager.h"
#include "managers/bots/BotDBController.h"
#include "managers/bots/BotMessageRequestController.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/NotificationMessage.h"
#include "model/entity/BotData.h"
#include "model/entity/CustomKeyClick.h"
#include "model/entity/CustomKeyboard.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "webapi/handlers/ArchiveCallResult.h"
#include "webapi/handlers/BotApiHandler.h"

#include <QHash>
#include <QList>
#include <QStringList>

class Bot;
class LookupResult;

// Keeps the bots the user talks to, each with its chat, in the bot store "_botManager":
// lists a bot the first time a message names it, refreshes bot data through its own
// web-API handler, keeps each bot's reply keyboard by the keyboard rule, sends the start,
// stop, key and seen messages and answers the interface's bot commands. Created and owned
// by the central manager; core thread. Closes the loading chain; keeps its data through
// the server-ordered reset (the base's empty `knockStart`).
class BotManager : public AbstractManager
{
    Q_OBJECT

public:
    explicit BotManager(QObject *parent = nullptr);

    // ---- Table and store ----
    // Loads every stored bot into the table without announcing them, as the conversation
    // list starts from them.
    QHash<QString, BotData> loadAllBots();
    bool isListed(const QString &botId) const { return m_bots.contains(botId); }
    // Whether the listed bot's chat holds that message.
    bool hasMessage(const QString &botId, const QString &messageId) const;
    // The listed bot's record; false, `out` untouched, for a bot not listed.
    bool findBot(const QString &botId, BotData *out) const;
    void insertBot(const BotData &data, bool emitSignal);
    // Lists a bot by its id alone; its data follows from the web API.
    void addBotRecord(const QString &botId);
    void startBotGetDataAndAdd(const QString &botId);

    // ---- Lookups, profiles, forward origins ----
    // Bot lookups only: a listed bot answers with its stored record.
    void processBotLookup(const LookupResult &result);
    void respondBotOpenProfile(const QString &botId);
    void respondGetForwardDetails(const MessageForwardInfo &info);

    // ---- Chat messages ----
    void incommingMessage(const Message &msg);
    // A desktop notice of a bot's message, always with the name and picture of the bot
    // that wrote it: held per bot until its data has arrived.
    void incommingMessageNotification(const Message &msg);
    // Every incoming and outgoing bot message: lists its bot, runs the keyboard rule and
    // stores it.
    void processMessage(const Message &msg);
    void addMessage(const Message &msg);
    void messageSent(const Message &msg);
    void messageSendFailed(const Message &msg);
    // False when the chat is no bot's; otherwise sends the seen receipt due and resets the
    // unread count.
    bool respondSendSeen(const QString &botId);
    void processControlMessage(const Message &msg);
    void requestArchive(const MessageRequest &request);

    // ---- Keyboards, start, stop and key presses ----
    void processKeyboardChange(const Message &msg);
    void processArchiveForKeyboardChange(const ArchiveCallResult &acr);
    void updateBotKeyboard(const QString &botId, const CustomKeyboard &keyboard);
    void clearBotKeyboard(const QString &botId);
    void processStopSent(const Message &msg);
    void startBot(const BotData &data);
    void stopBot(const QString &botId);
    void processBotKeyPressed(const CustomKeyClick &click);

    // One row holding one key whose command and text are empty: what a stopped bot shows.
    static CustomKeyboard blankKeyKeyboard();

signals:
    void botAdded(BotData data);
    void botUpdated(BotData data);
    void sendMessage(Message msg);
    void resetUnreadCount(QString id);
    void botStarted(Message msg);
    void notification(NotificationMessage msg);
    void receivedArchiveMessages(QList<Message> msgs);

public slots:
    void dbBotAdded(BotData data);
    void dbBotRemoved(QString id);
    void botDataReceived(BotData data);
    void botDataToAddReceived(BotData data);
    void respondBotLookupResult(BotData data);
    void startLoading() override;
    void removeAllDbs() override;
    void processCommand(Command command, QVariant input) override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;
    void messageStateChanged(Message msg);
    void botArchiveReceived(ArchiveCallResult acr);
    bool respondForwardDetailToUI(MessageForwardInfo mfi, BotData info);
    void xmppChatClientConnected(qlonglong lastTimeConnected);
    void conversationListInitialBotChats(QStringList ids);

private:
    Bot *bot(const QString &botId) const { return m_bots.value(botId); }
    void respondMessageAdded(const Message &msg);
    // A bot-data reply keeps the listed bot's keyboard, is saved and replaces the record.
    void refreshListedBot(BotData data);
    void flushNotifications(const BotData &data);
    // A new outgoing bot message: chat, types, id and the server-corrected now.
    static Message botMessage(const QString &botId, int minorType);

    BotDataControllerBase::BotTable m_bots;
    BotDBController m_store;
    BotApiHandler m_handler;
    BotMessageRequestController m_requests;
    // Notices of messages whose bot has no data yet, per bot, oldest first.
    QHash<QString, QList<Message>> m_pendingNotifications;
};
