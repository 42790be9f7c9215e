/*
 * Runs the bot side of the chat: keeps a table of live `Bot` objects over the bot store and turns
 * messages, server replies and interface commands into changes of both. Additions and keyboard
 * changes go to the store first, whose `botAdded` signal then leads through `insertBot` to the
 * table. Data replies for listed bots go through `refreshListedBot`, which saves and updates the
 * table itself. A chat message lists its bot, then passes the keyboard rule, then is stored. Steps
 * that need a `Bot` do nothing for an unlisted id, so listing has to come first.
 */
#include "managers/bots/BotManager.h"

#include "managers/bots/Bot.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/entity/LookupResult.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/ServerTime.h"

namespace {

// A start or stop message carries no text; the messaging layer needs a body.
const QString kStartBody = QStringLiteral(" ");
const QChar kAddressSeparator = QLatin1Char('@');

// Qt must know these types by name before a queued signal can carry them.
void registerBotMetaTypes()
{
    qRegisterMetaType<BotData>("BotData");
    qRegisterMetaType<CustomKey>("CustomKey");
    qRegisterMetaType<CustomKeyboard>("CustomKeyboard");
}

template <typename T>
T payload(const QVariant &input)
{
    return qvariant_cast<T>(input);
}

bool isBotMessage(const Message &msg, int minorType)
{
    return msg.majorType() == MessageMajorType::Bot && msg.minorType() == minorType;
}

} // namespace

BotManager::BotManager(QObject *parent)
    : AbstractManager(parent)
{
    registerBotMetaTypes();
    // The store lives in the manager's thread, so these slots run inside the store's call: when
    // `addBot` returns, the bot is already in the table. `processMessage` and `botArchiveReceived`
    // rely on that.
    connect(&m_store, &BotDBController::botAdded, this, &BotManager::dbBotAdded);
    connect(&m_store, &BotDBController::botRemoved, this, &BotManager::dbBotRemoved);
    connect(&m_handler, &BotApiHandler::botDataReceived, this, &BotManager::botDataReceived);
    connect(&m_handler, &BotApiHandler::botDataToAddReceived, this, &BotManager::botDataToAddReceived);
    connect(&m_handler, &BotApiHandler::respondForwardDetailToUI, this, &BotManager::respondForwardDetailToUI);
    connect(&m_handler, &BotApiHandler::botArchiveReceived, this, &BotManager::botArchiveReceived);
    connect(&m_handler, &BotApiHandler::commandResponse, this, &CommandReceiver::commandResponse);
    forwardStart(&m_handler);
    // The request controller gets the address of the table, not a copy, so it sees each bot as
    // soon as it is listed.
    m_requests.setBots(&m_bots);
    addReceiver(&m_requests);
}

CustomKeyboard BotManager::blankKeyKeyboard()
{
    CustomKeyboard keyboard;
    keyboard.setRows({CustomKeyboard::Row{CustomKey()}});
    return keyboard;
}

// ---- Table and store ----

void BotManager::startLoading()
{
    m_store.openDB();
    emit loadingFinished();
}

void BotManager::removeAllDbs()
{
    m_store.removeDB();
}

QHash<QString, BotData> BotManager::loadAllBots()
{
    QHash<QString, BotData> known;
    m_store.loadAllBots(&known);
    // The records come from the store, so they go straight into the table; using `addBot` here
    // would write each one back and announce it.
    for (const BotData &data : qAsConst(known))
        insertBot(data, false);
    return known;
}

bool BotManager::findBot(const QString &botId, BotData *out) const
{
    const Bot *listed = bot(botId);
    if (!listed || !out)
        return false;
    *out = listed->data();
    return true;
}

void BotManager::insertBot(const BotData &data, bool emitSignal)
{
    // A listed bot keeps its object and only its record is replaced, so its messages, its signal
    // connection and pointers to it survive an update.
    if (Bot *listed = bot(data.id())) {
        listed->setData(data);
        if (emitSignal)
            emit botUpdated(data);
        return;
    }
    auto *created = new Bot(data, this);
    created->initChat();
    m_bots.insert(data.id(), created);
    connect(created, &Chat::messageStateChanged, this, &BotManager::messageStateChanged);
    if (emitSignal)
        emit botAdded(data);
}

void BotManager::dbBotAdded(BotData data)
{
    insertBot(data, true);
}

void BotManager::dbBotRemoved(QString id)
{
    // For an unknown id `take` yields null, and deleting null does nothing. Any pointer to this
    // bot is dead afterwards.
    delete m_bots.take(id);
}

void BotManager::addBotRecord(const QString &botId)
{
    if (botId.isEmpty())
        return;
    BotData data;
    data.setId(botId);
    m_store.addBot(data);
}

void BotManager::conversationListInitialBotChats(QStringList ids)
{
    // The bots not listed yet are listed in one write: one per bot made start-up quadratic.
    QList<BotData> unlisted;
    // Catches an id repeated within this list, which `isListed` cannot see because nothing is
    // added until the loop ends. For A, B, A with B listed, one record for A is written.
    QSet<QString> seen;
    for (const QString &id : qAsConst(ids)) {
        if (id.isEmpty() || isListed(id) || seen.contains(id))
            continue;
        seen.insert(id);
        BotData data;
        data.setId(id);
        // Nothing is known of the chat yet: it offers the start key, which the first
        // message that passes, a history page's too, takes away again.
        data.setKeyboard(CustomKeyboard::startBotKeyboard());
        unlisted.append(data);
    }
    m_store.addBots(unlisted);
    // Bots listed before are asked for as well, so their stored data is refreshed at start-up.
    // Each non-empty id is listed by now, so no further record is added here.
    for (const QString &id : qAsConst(ids))
        startBotGetDataAndAdd(id);
}

void BotManager::startBotGetDataAndAdd(const QString &botId)
{
    if (botId.isEmpty())
        return;
    if (!isListed(botId))
        addBotRecord(botId);
    m_handler.startBotDataAndAdd(botId);
}

void BotManager::refreshListedBot(BotData data)
{
    // The keyboard follows from the chat's messages, so the one in the reply is overwritten by the
    // one held. The bot must be listed: the pointer is used unchecked, and both callers test it
    // first.
    data.setKeyboard(bot(data.id())->keyboard());
    // `saveBot` is enough because the id is in the list already; `insertBot` then announces the
    // change as `botUpdated`.
    m_store.saveBot(data);
    insertBot(data, true);
}

void BotManager::botDataReceived(BotData data)
{
    if (isListed(data.id()))
        refreshListedBot(data);
    // Runs for an unlisted bot too: its data is not stored, but notices waiting for its name can
    // now go out.
    flushNotifications(data);
}

void BotManager::botDataToAddReceived(BotData data)
{
    if (isListed(data.id()))
        refreshListedBot(data);
    else
        m_store.addBot(data);
}

void BotManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    m_handler.processReply(procedure, managerInput);
}

void BotManager::result(ApiProcedure::Type pro, int resultCode)
{
    m_handler.result(pro, resultCode);
}

// ---- Commands ----

void BotManager::processCommand(Command command, QVariant input)
{
    switch (command) {
    case CMD_BotStart:
        startBot(payload<BotData>(input));
        break;
    case CMD_BotKeyPressed:
        processBotKeyPressed(payload<CustomKeyClick>(input));
        break;
    case CMD_BotOpenProfile:
        respondBotOpenProfile(payload<QString>(input));
        break;
    case CMD_BotStop:
        stopBot(payload<QString>(input));
        break;
    default:
        // `CMD_GetMessages` has no case here; the request controller, added as a receiver in the
        // constructor, is the one that handles it.
        passCommandToChildren(command, input);
        break;
    }
}

// ---- Lookups, profiles, forward origins ----

void BotManager::processBotLookup(const LookupResult &result)
{
    if (result.type() != LookupResult::BotData)
        return;
    BotData data;
    if (!data.fromJson(result.metaData())) {
        KLOG(Logger::Warning, QStringLiteral("unreadable bot of key ") + result.key());
        return;
    }
    // For a listed bot the stored record, with its current keyboard, replaces the looked-up one.
    // An unlisted bot gets the same blank key as a stopped one.
    if (!findBot(data.id(), &data))
        data.setKeyboard(blankKeyKeyboard());
    respondBotLookupResult(data);
}

void BotManager::respondBotLookupResult(BotData data)
{
    emit commandResponse(CMD_BotLookupResult, QVariant::fromValue(data));
}

void BotManager::respondBotOpenProfile(const QString &botId)
{
    BotData stored;
    if (findBot(botId, &stored))
        emit commandResponse(CMD_BotOpenProfile, QVariant::fromValue(stored));
    else if (!botId.isEmpty())
        m_handler.startBotOpenProfile(botId);
}

void BotManager::respondGetForwardDetails(const MessageForwardInfo &info)
{
    if (info.forwardGroupType() != ConversationType::Bot)
        return;
    BotData stored;
    // The origin may carry a domain after the id: `news@host` is looked up as `news`, and an id
    // without the separator stays whole.
    if (findBot(info.forwardUserId().section(kAddressSeparator, 0, 0), &stored))
        respondForwardDetailToUI(info, stored);
    else
        m_handler.requestForwardDetails(info);
}

bool BotManager::respondForwardDetailToUI(MessageForwardInfo mfi, BotData info)
{
    // Serves both the local lookup and the handler's later reply, so the data is checked against
    // the forward's origin: details of another bot are dropped with false.
    if (info.id().isEmpty() || mfi.forwardUserId().section(kAddressSeparator, 0, 0) != info.id())
        return false;
    ForwardInfo detail;
    detail.setForwardInfo(mfi);
    detail.setBotDetail(info);
    emit commandResponse(CMD_ForwardInfo, QVariant::fromValue(detail));
    return true;
}

void BotManager::xmppChatClientConnected(qlonglong lastTimeConnected)
{
    Q_UNUSED(lastTimeConnected);
    m_handler.clearArchiveReplacements();
}

// ---- Chat messages ----

void BotManager::incommingMessage(const Message &msg)
{
    if (msg.majorType() == MessageMajorType::Bot)
        processMessage(msg);
}

void BotManager::incommingMessageNotification(const Message &msg)
{
    if (msg.majorType() != MessageMajorType::Bot || msg.isMine())
        return;
    const QString sender = msg.userId();
    const Bot *listed = bot(sender);
    // Being listed is not enough: `addBotRecord` creates records that hold an id and no name, and
    // those have to wait as well.
    if (listed && !listed->name().isEmpty()) {
        emit notification(NotificationMessage(msg, listed->avatarThumbnailURL(), listed->name()));
        return;
    }
    // Until its data arrives the bot has no name to show: the notice waits for the reply
    // about this very bot, so no other bot's data ever answers it.
    m_pendingNotifications[sender].append(msg);
    m_handler.startBotData(sender);
}

void BotManager::flushNotifications(const BotData &data)
{
    // `take` empties the bot's queue as it reads it, so a second data reply does not show the same
    // notices again. With nothing waiting the list is empty.
    const QList<Message> pending = m_pendingNotifications.take(data.id());
    for (const Message &msg : pending)
        emit notification(NotificationMessage(msg, data.avatarThumbnailURL(), data.name()));
}

void BotManager::processMessage(const Message &msg)
{
    // Listing comes first because both the keyboard change and `addMessage` ignore a bot missing
    // from the table. The bot starts with a bare id, and the requested data fills in the rest.
    if (!isListed(msg.from())) {
        addBotRecord(msg.from());
        m_handler.startBotData(msg.from());
    }
    processKeyboardChange(msg);
    addMessage(msg);
}

bool BotManager::hasMessage(const QString &botId, const QString &messageId) const
{
    Bot *listed = bot(botId);
    return listed && listed->contains(messageId);
}

void BotManager::addMessage(const Message &msg)
{
    // Only a message the chat accepts is announced with `CMD_MessageAdded`; one it turns down, or
    // one not meant for display, ends here silently.
    Bot *listed = bot(msg.from());
    if (!listed || !msg.isShownInChat() || !listed->addMessage(msg))
        return;
    respondMessageAdded(msg);
}

void BotManager::respondMessageAdded(const Message &msg)
{
    emit commandResponse(CMD_MessageAdded, QVariant::fromValue(msg));
}

void BotManager::messageSent(const Message &msg)
{
    Bot *listed = bot(msg.from());
    if (!listed)
        return;
    // A sent stop only changes the keyboard; it returns before the send time and state updates
    // that follow for other messages.
    if (isBotMessage(msg, MessageMinorType::Stop)) {
        processStopSent(msg);
        return;
    }
    if (isBotMessage(msg, MessageMinorType::Start)) {
        // The start key has done its work once the start message is sent, so the keyboard is
        // cleared here and not in `startBot`.
        clearBotKeyboard(msg.from());
        emit botStarted(msg);
    }
    listed->updateSendTime(msg);
    listed->getMessageIds(msg.messageId(), MessageState::Seen);
}

void BotManager::messageSendFailed(const Message &msg)
{
    if (Bot *listed = bot(msg.from()))
        listed->getMessageIds(msg.messageId(), MessageState::Failedsend);
}

void BotManager::messageStateChanged(Message msg)
{
    emit commandResponse(CMD_MessageStateChanged,
                         QVariant::fromValue(MessageStateChange(msg.from(), msg.messageId(), msg.state())));
}

bool BotManager::respondSendSeen(const QString &botId)
{
    Bot *listed = bot(botId);
    if (!listed)
        return false;
    Message receipt;
    if (listed->seenReceipt(receipt)) {
        receipt.setControlMessageConversationType(ConversationType::Bot);
        emit sendMessage(receipt);
    }
    // The unread count is reset even when no receipt is due, and the result is still true: it
    // tells whether the chat is a listed bot's, not whether a receipt was sent.
    emit resetUnreadCount(botId);
    return true;
}

void BotManager::processControlMessage(const Message &msg)
{
    if (!msg.isControlMessage() || msg.minorType() != MessageMinorType::BotChangeMetadata)
        return;
    const QString botId = msg.changedBotId();
    // The notice only prompts a new fetch; the reply arrives in `botDataReceived`, which updates
    // the record if the bot is listed.
    if (!botId.isEmpty())
        m_handler.startBotData(botId);
}

void BotManager::requestArchive(const MessageRequest &request)
{
    // The first request for a chat can get two answers: a page from the local store, marked as not
    // from the archive, then the server's page through `botArchiveReceived`.
    m_requests.processMessageRequest(request);
    m_handler.startBotArchive(request);
}

void BotManager::botArchiveReceived(ArchiveCallResult acr)
{
    const QString chatId = acr.chatId();
    // A page with valid messages may be the first sign of a bot, so it is listed before the
    // keyboard and storing steps, which skip unlisted bots.
    if (acr.hasValidMessages() && !isListed(chatId)) {
        addBotRecord(chatId);
        m_handler.startBotData(chatId);
    }
    // The keyboard rule sees the whole page, before messages not shown in the chat are filtered
    // out, because such a message can still decide the keyboard.
    processArchiveForKeyboardChange(acr);
    QList<Message> kept;
    const QList<Message> page = acr.messages();
    for (const Message &msg : page) {
        if (msg.isShownInChat())
            kept.append(msg);
    }
    for (const Message &msg : qAsConst(kept))
        addMessage(msg);
    emit receivedArchiveMessages(kept);

    // The answer is sent even when no message was kept, so the requester still learns whether more
    // messages exist.
    MessageReply reply(MessageRequest(chatId, acr.messageId(), acr.count(), MessageMajorType::Bot));
    reply.setMessageList(kept);
    reply.setFromArchive(true);
    reply.setMoreMessagesExist(acr.moreMessagesExist());
    emit commandResponse(CMD_GetMessages, QVariant::fromValue(reply));
}

// ---- Keyboards, start, stop and key presses ----

void BotManager::processKeyboardChange(const Message &msg)
{
    // The first rule that fits wins: a stop shows the blank key, keyboard data sets that keyboard,
    // and any other message only takes away a start key. A plain text therefore leaves an ordinary
    // keyboard in place.
    const QString botId = msg.from();
    if (isBotMessage(msg, MessageMinorType::Stop)) {
        updateBotKeyboard(botId, blankKeyKeyboard());
        return;
    }
    if (msg.hasKeyboardData()) {
        CustomKeyboard keyboard;
        const QByteArray text = msg.keyboardData();
        // Unreadable data leaves the current keyboard as it is and is logged; empty data is passed
        // over without a log entry. Neither falls through to the start-key rule.
        if (keyboard.fromBase64(text))
            updateBotKeyboard(botId, keyboard);
        else if (!text.isEmpty())
            KLOG(Logger::Warning, QStringLiteral("unreadable keyboard in ")
                                          + msg.messageId());
        return;
    }
    const Bot *listed = bot(botId);
    if (listed && listed->keyboard().hasStartBotKey())
        clearBotKeyboard(botId);
}

void BotManager::processArchiveForKeyboardChange(const ArchiveCallResult &acr)
{
    const QList<Message> page = acr.messages();
    Bot *listed = bot(acr.chatId());
    if (acr.chatId().isEmpty() || page.isEmpty() || !listed)
        return;
    const Message &first = page.first();
    const Message &last = page.last();
    // Comparing the two ends finds the newest message whether the page runs oldest first or newest
    // first; a page of one message gives that message.
    const Message &newest = first.sendTimeInGmt() < last.sendTimeInGmt() ? last : first;
    Message stored;
    // Older history must not bring back an old keyboard. With the last stored message at 500, a
    // page ending at 300 changes nothing, while one ending at 500 or 600 is applied.
    if (listed->lastMessage(stored) && newest.sendTimeInGmt() < stored.sendTimeInGmt())
        return;
    processKeyboardChange(newest);
}

void BotManager::updateBotKeyboard(const QString &botId, const CustomKeyboard &keyboard)
{
    const Bot *listed = bot(botId);
    // An equal keyboard stops here, sparing a database write and a `botUpdated`. A different one
    // goes to the store, whose signal brings it back into the table through `insertBot`.
    if (listed && listed->keyboard() != keyboard)
        m_store.updateKeyboard(botId, keyboard);
}

void BotManager::clearBotKeyboard(const QString &botId)
{
    // A default-built keyboard differs from `blankKeyKeyboard`, which has one row with an empty
    // key; mixing them up would make a started bot look stopped.
    updateBotKeyboard(botId, CustomKeyboard());
}

void BotManager::processStopSent(const Message &msg)
{
    if (isBotMessage(msg, MessageMinorType::Stop) && isListed(msg.from()))
        updateBotKeyboard(msg.from(), blankKeyKeyboard());
}

Message BotManager::botMessage(const QString &botId, int minorType)
{
    Message msg;
    msg.setFrom(botId);
    msg.setMajorType(MessageMajorType::Bot);
    msg.setMinorType(minorType);
    msg.generateMessageId();
    return msg;
}

void BotManager::startBot(const BotData &data)
{
    if (data.id().isEmpty())
        return;
    // Stores the given record whole, keyboard included, over any earlier one. The bot has to be
    // listed before the message goes out, as `messageSent` ignores unlisted bots.
    m_store.addBot(data);
    Message start = botMessage(data.id(), MessageMinorType::Start);
    start.setMessageBody(kStartBody);
    start.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    emit botStarted(start);
    emit sendMessage(start);
}

void BotManager::stopBot(const QString &botId)
{
    // Nothing is changed locally yet: the blank key appears when `messageSent` passes the sent
    // stop to `processStopSent`.
    if (isListed(botId))
        emit sendMessage(botMessage(botId, MessageMinorType::Stop));
}

void BotManager::processBotKeyPressed(const CustomKeyClick &click)
{
    // The key of `blankKeyKeyboard` has an empty command, so pressing it on a stopped bot ends at
    // this check.
    Bot *listed = bot(click.conversationId());
    // A key without a command would reach the bot as an empty message.
    if (!listed || click.command().isEmpty())
        return;
    Message key = botMessage(click.conversationId(), MessageMinorType::Text);
    // The command is the body and the key's label travels beside it: a key labelled Help with
    // command /help sends /help as body and Help as its text.
    key.setMessageBody(click.command());
    key.insertJsonValue(MessageKeys::kText, click.text());
    key.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    key.setState(MessageState::NotSent);
    key.setUserId(Globals::userName());
    // Stored as not sent before it goes out, so that `messageSent` or `messageSendFailed` can find
    // it by its id and move its state on.
    listed->addMessage(key);
    respondMessageAdded(key);
    emit sendMessage(key);
}
