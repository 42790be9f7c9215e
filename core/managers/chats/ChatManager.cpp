/*
 * Keeps the one-to-one chats: stores arriving messages, applies control messages and answers page
 * requests. chatIds says which chats exist, the stored recipient list carries them over to the
 * next run, and chat() makes Chat objects on first use, which are let go once their databases have
 * closed. Pages come from the device where possible; archive requests run one at a time, and an
 * archive page is stored before the reply is read back from the store. startLoading has to come
 * first, since it registers the stored chats and makes the archive handler.
 */
#include "managers/chats/ChatManager.h"

#include "managers/chats/Chat.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "platform/Logger.h"
#include "runtime/IdLists.h"
#include "runtime/StorageHealth.h"
#include "webapi/handlers/ChatApiHandler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// Holds the recipient list and, until they are handed over, the old conversation records. Messages
// are not kept here but through each Chat.
const QString kDatabaseName = QStringLiteral("chatManagerDB");
const QString kRecipientsKey = QStringLiteral("chatRecipientNumbers");
// Kept by earlier versions of the client; handed over once to the conversation manager.
const QString kOldConversationIdsKey = QStringLiteral("_conversationIds");
// The conversation's id follows directly, so id "a" has its record under "_conversation_a".
const QString kOldConversationPrefix = QStringLiteral("_conversation_");
const QString kOldListRequestTimeKey = QStringLiteral("conversationListRequestTime");
const QChar kOldIdSeparator = QLatin1Char(',');
// Messages read at a time while looking for one of the user's own in a chat.
constexpr int kOwnMessageScanPage = 200;

} // namespace

ChatManager::ChatManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
    pageRequestTimer.setSingleShot(true);
    pageRequestTimer.setInterval(DefaultPageRequestTimeoutMs);
    connect(&pageRequestTimer, &QTimer::timeout, this, &ChatManager::pageRequestTimedOut);
    // At the next turn, when no operation holds the chats it used.
    idleChatsTimer.setSingleShot(true);
    idleChatsTimer.setInterval(0);
    connect(&idleChatsTimer, &QTimer::timeout, this, &ChatManager::letIdleChatsGo);
}

ChatManager::~ChatManager()
{
    // The Chat objects are made without a QObject parent, so nothing else deletes those still held
    // here.
    qDeleteAll(chats);
}

void ChatManager::setPageRequestTimeout(int milliseconds)
{
    // Qt applies a new interval to a running timer too, starting its wait again, so a request
    // already being served gets the new time-out.
    pageRequestTimer.setInterval(milliseconds);
}

void ChatManager::initialize()
{
}

// ---- Loading ----

void ChatManager::ensureDatabaseOpen()
{
    if (!database().isOpened())
        database().setDBName(kDatabaseName, true);
}

// The database must be open before recipients() reads it. createChat only registers ids, so
// start-up makes no Chat object however long the list is. loadingFinished goes out at each call,
// also when the handlers are wired already.
void ChatManager::startLoading()
{
    ensureDatabaseOpen();
    for (const QString &id : recipients())
        createChat(id);

    // The handlers are wired once, however often the manager loads.
    if (!chatApiHandler) {
        generalApiHandler.setParent(this);
        forwardStart(&generalApiHandler);
        connect(&generalApiHandler, &GeneralApiHandler::commandResponse, this, &ChatManager::commandResponse);
        chatApiHandler = new ChatApiHandler(this);
        forwardStart(chatApiHandler);
        connect(chatApiHandler, &ChatApiHandler::chatArchiveReceived, this, &ChatManager::apiChatArchiveReceived);
    }
    emit loadingFinished();
}

// ---- Recipients and their chats ----

QStringList ChatManager::recipients() const
{
    QStringList ids;
    QString text;
    if (!database().getString(kRecipientsKey, text))
        return ids;
    // Text that does not parse as a JSON array gives an empty array, and so an empty list rather
    // than an error.
    const QJsonArray list = QJsonDocument::fromJson(text.toUtf8()).array();
    for (const QJsonValue &id : list)
        ids.append(id.toString());
    return ids;
}

// Reads and parses the stored list at each call, while chatIds is held in memory. The two can
// differ: createChat alone fills only chatIds, and a failed write leaves an id out of the list.
bool ChatManager::isRecipient(const QString &chatId) const
{
    return recipients().contains(chatId);
}

// The answer is remembered per chat, a negative one too, so the history is scanned once.
// noteAuthor turns a remembered answer to true when a message by the user comes in later, and
// deleting the chat drops it.
bool ChatManager::userWroteIn(const QString &chatId)
{
    const auto known = userWrote.constFind(chatId);
    if (known != userWrote.constEnd())
        return known.value();
    bool wrote = false;
    Chat *target = isRecipient(chatId) ? chat(chatId) : nullptr;
    // Scans from the newest message in steps of 200 and stops at the first page with a message of
    // the user's. With 450 messages and none by the user, the starts are 0, 200 and 400, and the
    // empty page at 600 ends the loop.
    for (int start = 0; target && !wrote; start += kOwnMessageScanPage) {
        const QList<Message> page = target->newestMessages(start, kOwnMessageScanPage);
        if (page.isEmpty())
            break;
        wrote = std::any_of(page.cbegin(), page.cend(), [](const Message &message) { return message.isMine(); });
    }
    userWrote.insert(chatId, wrote);
    return wrote;
}

// Writes the whole list at once, replacing the stored one. A failed write is logged and reported
// as false; chatIds is not touched, so the chat still works in this run.
bool ChatManager::saveRecipients(const QStringList &list)
{
    const QByteArray text = QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Indented);
    if (database().putString(kRecipientsKey, QString::fromUtf8(text)))
        return true;
    KLOG(Logger::Warning, QStringLiteral("write failed"));
    return false;
}

bool ChatManager::addRecipient(const QString &chatId)
{
    return addRecipients({chatId});
}

bool ChatManager::addRecipients(const QStringList &chatIds)
{
    QStringList list = recipients();
    // Ids already in the list are not added again, and when none is new the result is true without
    // a write. This makes it cheap to pass known chats here at each conversation update.
    return IdLists::appendMissing(&list, chatIds) == 0 || saveRecipients(list);
}

// An id that is not in the list counts as removed: true, with no write. False means that the
// shortened list could not be stored.
bool ChatManager::removeRecipient(const QString &chatId)
{
    QStringList list = recipients();
    if (list.removeAll(chatId) == 0)
        return true;
    return saveRecipients(list);
}

// Only registers the id; the Chat object follows in chat() at the first use. An empty id is
// refused, so chat() returns null for it.
void ChatManager::createChat(const QString &chatId)
{
    if (!chatId.isEmpty())
        chatIds.insert(chatId);
}

// Returns the held object or makes one for a registered id; null means that the chat does not
// exist. The manager keeps ownership. The pointer should not be kept past the current operation,
// since letIdleChatsGo may delete the object at a later turn of the event loop.
Chat *ChatManager::chat(const QString &chatId) const
{
    if (Chat *held = chats.value(chatId))
        return held;
    if (!chatIds.contains(chatId))
        return nullptr;
    // Making a chat on demand does not change what the manager holds for its callers, so lookups
    // can stay const; the connections need a non-const receiver.
    auto *self = const_cast<ChatManager *>(this);
    Chat *made = new Chat();
    made->setChatId(chatId, Chat::StoredMode);
    chats.insert(chatId, made);
    connect(made, &Chat::messageStateChanged, self, &ChatManager::messageStateChanged);
    connect(made, &Chat::messageEdited, self, &ChatManager::messageEdited);
    // Notes from when on history was lost. While the entry stands, older pages wait for the
    // archive instead of being answered from a store with a gap; noteArchiveStored takes it out.
    connect(made, &Chat::historyDamaged, self, [self, made](const QString &damaged) {
        self->damagedChats.insert(damaged, made->lostHistorySince());
    });
    connect(made, &Chat::databaseClosed, self, &ChatManager::noteClosedChat);
    return made;
}

// Hands the object over to the caller, who must delete it. It goes through chat(), so a chat let
// go earlier is made again and its stored data can be removed too. The lookup has to come before
// chatIds loses the id, or it would return null.
Chat *ChatManager::takeChat(const QString &chatId)
{
    Chat *taken = chat(chatId);
    chats.remove(chatId);
    chatIds.remove(chatId);
    closedChats.remove(chatId);
    return taken;
}

// Called through the Chat's own signal, so the object must not be deleted here: it may still be in
// the middle of its operation. The timer does it later, and several chats closing in one turn
// share one pass.
void ChatManager::noteClosedChat(const QString &chatId)
{
    closedChats.insert(chatId);
    idleChatsTimer.start();
}

// Besides a chat at work, one the user has opened stays, and so does one with a page request being
// served or waiting. remembersReceipt marks state that would go with the object.
bool ChatManager::isNeeded(const QString &chatId, const Chat *held) const
{
    const auto asked = [&chatId](const MessageRequest &request) { return request.conversationId() == chatId; };
    return held->isDatabaseOpen() || held->isInUse() || held->remembersReceipt() || openedChats.contains(chatId)
           || asked(currentRequest) || std::any_of(requestQueue.cbegin(), requestQueue.cend(), asked);
}

void ChatManager::letIdleChatsGo()
{
    // Everything of a closed chat is on disk: its bounds, its records and its read states.
    for (const QString &id : qAsConst(closedChats)) {
        // The object can be gone already, for instance when the chat was deleted between its
        // closing and this pass.
        Chat *held = chats.value(id);
        if (!held || isNeeded(id, held))
            continue;
        // The id stays in chatIds, so the next chat() call makes a fresh object for it.
        chats.remove(id);
        delete held;
    }
    // Chats that were kept leave the set as well; they are looked at again when their database
    // next closes.
    closedChats.clear();
}

// Registers the chat for this run and stores it for the next. Repeating it for a known chat
// changes nothing, which lets conversationUpdated call it each time.
void ChatManager::addChat(const QString &chatId)
{
    createChat(chatId);
    if (!chatId.isEmpty())
        addRecipient(chatId);
}

void ChatManager::deleteChat(const QString &chatId)
{
    if (isRecipient(chatId))
        removeRecipient(chatId);
    userWrote.remove(chatId);
    // If remove() closes the database, the signal puts the id back into closedChats after takeChat
    // removed it. That does no harm: letIdleChatsGo finds no object under the id and skips it.
    if (Chat *removed = takeChat(chatId)) {
        removed->remove();
        delete removed;
    }
}

void ChatManager::conversationListInitialUserChats(QStringList chatIds)
{
    // A list of thousands is stored in one write: one per chat made start-up quadratic.
    for (const QString &id : qAsConst(chatIds))
        createChat(id);
    addRecipients(chatIds);
}

void ChatManager::conversationAdded(Conversation conversation)
{
    if (conversation.isUser())
        addChat(conversation.id());
}

void ChatManager::conversationUpdated(Conversation conversation)
{
    if (conversation.isUser())
        addChat(conversation.id());
}

void ChatManager::conversationRemoved(QString conversationId)
{
    deleteChat(conversationId);
}

// False means that the chat did not exist or that the recipient list could not be stored. In the
// second case the chat's data is removed all the same.
bool ChatManager::removeSimpleChat(const QString &chatId)
{
    userWrote.remove(chatId);
    Chat *removed = takeChat(chatId);
    if (!removed)
        return false;
    removed->remove();
    delete removed;
    return removeRecipient(chatId);
}

// ---- Storing messages ----

bool ChatManager::addMessage(const Message &message, bool overwrite)
{
    if (message.majorType() != MessageMajorType::SimpleChat)
        return false;
    // Comes before the duplicate check, so a message by the user that was stored already still
    // corrects a remembered negative answer.
    noteAuthor(message);
    Chat *target = chat(message.from());
    // A message from an unknown partner creates the chat, so no conversation has to be added
    // first.
    if (!target)
        return addNewRecipient(message);
    // Stored already, unless only its record was: a message whose position a full disk
    // refused comes again (the server kept it) and takes its place now.
    if (!overwrite && target->isPlaced(message.messageId()))
        return false;
    return target->addMessage(message);
}

// On true, kept holds the message as it stands in the chat, which can differ from the server's
// copy; for a new chat it is the copy itself. kept must not be null.
bool ChatManager::addServerCopy(const Message &message, Message *kept)
{
    if (message.majorType() != MessageMajorType::SimpleChat)
        return false;
    noteAuthor(message);
    Chat *target = chat(message.from());
    if (!target) {
        *kept = message;
        return addNewRecipient(message);
    }
    return target->addServerCopy(message, kept);
}

// Only an existing answer is corrected. Without one nothing is noted, because userWroteIn would
// scan the stored history when asked.
void ChatManager::noteAuthor(const Message &message)
{
    if (message.isMine() && userWrote.contains(message.from()))
        userWrote.insert(message.from(), true);
}

// The chat must be added before chat() can return it; with an empty sender none is made and the
// result is false. The signal follows the storing, so a slot finds the message in place, but it
// goes out even if storing failed.
bool ChatManager::addNewRecipient(const Message &message)
{
    addChat(message.from());
    Chat *target = chat(message.from());
    const bool stored = target && target->addMessage(message);
    emit recipientAdded(message);
    return stored;
}

// Announces a message only if it was newly stored, so one that arrives twice is shown once. The
// message it replies to goes along if this chat has it; otherwise the pair carries the reply
// alone.
bool ChatManager::addMessagePair(const Message &message)
{
    MessagePair pair;
    pair.setMessage(message);
    if (!addMessage(message, false))
        return false;
    Message replied;
    Chat *target = chat(message.from());
    if (message.isReply() && target && target->getMessage(message.replyOnMessageId(), replied))
        pair.setRepliedMessage(replied);
    emit commandResponse(CMD_MessagePairAdded, QVariant::fromValue(pair));
    return true;
}

Message ChatManager::placedArrival(const Message &message) const
{
    Chat *target = chat(message.from());
    return target ? target->placedArrival(message) : message;
}

// An unknown chat or message gives an empty list, the same as when no message is affected.
QStringList ChatManager::changeMessageState(const QString &chatId, const QString &messageId, int state)
{
    Chat *target = chat(chatId);
    if (!target || !target->contains(messageId))
        return QStringList();
    return target->getMessageIds(messageId, state);
}

// Asks for the message's place in the chat, not just its record, as addMessage does: a record
// without a position does not count as had.
bool ChatManager::hasMessage(const QString &chatId, const QString &messageId) const
{
    Chat *target = chat(chatId);
    return target && target->isPlaced(messageId);
}

bool ChatManager::setMessageCondition(const QString &chatId, const QString &messageId, int condition)
{
    Chat *target = chat(chatId);
    return target && target->setMessageCondition(messageId, condition);
}

bool ChatManager::lastMessage(const QString &chatId, Message &message) const
{
    Chat *target = chat(chatId);
    return target && target->lastMessage(message);
}

int ChatManager::unreadCount(const QString &chatId) const
{
    Chat *target = chat(chatId);
    return target ? target->unreadCount() : 0;
}

// Chats without a message get time 0 and go last, and the stable sort keeps the stored order among
// equal times. With A at 50, B empty, C at 90 and D empty, the result is C, A, B, D.
QStringList ChatManager::recipientsByRecency() const
{
    QList<QPair<qint64, QString>> byTime;
    for (const QString &id : recipients()) {
        Message newest;
        byTime.append({lastMessage(id, newest) ? newest.sendTimeInGmt() : 0, id});
    }
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) {
                         return a.first > b.first;
                     });
    QStringList ordered;
    for (const auto &entry : qAsConst(byTime))
        ordered.append(entry.second);
    return ordered;
}

// False for a null message, an unknown chat, a draft that is no reply, or a reply to a message the
// device does not have. The pointer is tested before it is dereferenced.
bool ChatManager::draftReplyMessage(const DraftMessage &draft, Message *message) const
{
    Chat *target = chat(draft.conversationId());
    return message && target && !draft.draftReplyMessageId().isEmpty()
           && target->getMessage(draft.draftReplyMessageId(), *message);
}

bool ChatManager::respondSendSeen(const QString &chatId)
{
    if (!isRecipient(chatId))
        return false;
    Message receipt;
    Chat *target = chat(chatId);
    if (target && target->seenReceipt(receipt))
        emit sendMessage(receipt);
    else
        KLOG(Logger::Debug, QStringLiteral("no receipt: no message, the last is by me, or its receipt went already"));
    // The count is reset whether or not a receipt was due: the user has seen the chat either way.
    // A missing receipt is no failure, so the result is true for every recipient.
    emit resetUnreadCount(chatId);
    return true;
}

void ChatManager::setFilePath(const Message &message)
{
    if (Chat *target = chat(message.from()))
        target->setFilePath(message);
}

void ChatManager::updateSendTime(const Message &message)
{
    if (Chat *target = chat(message.from()))
        target->updateSendTime(message);
}

void ChatManager::messageStateChanged(Message message)
{
    emit commandResponse(CMD_MessageStateChanged,
                         QVariant::fromValue(MessageStateChange(message.from(), message.messageId(),
                                                                message.state())));
}

void ChatManager::messageEdited(Message message)
{
    emit commandResponse(CMD_EditMessage, QVariant::fromValue(message));
}

void ChatManager::clearMessages(ConversationClearedMessage cleared)
{
    if (cleared.conversationType() != ConversationType::User)
        return;
    if (Chat *target = chat(cleared.conversationId()))
        target->clearMessages(cleared);
}

// ---- Earlier versions' conversation records ----

QMap<QString, QString> ChatManager::getConversationDBData()
{
    // The result uses the database's own keys. For the ids "a,b" it holds the id list, the request
    // time and, where present, the records "_conversation_a" and "_conversation_b".
    QMap<QString, QString> data;
    ensureDatabaseOpen();
    QString idsText;
    if (!database().getString(kOldConversationIdsKey, idsText) || idsText.isEmpty())
        return data;
    // Stays 0 when no time was stored, and is then handed over as "0".
    qint64 requestTime = 0;
    database().getLongLong(kOldListRequestTimeKey, requestTime);
    data.insert(kOldListRequestTimeKey, QString::number(requestTime));
    data.insert(kOldConversationIdsKey, idsText);
    // Removing the id list is what makes the handover happen once: the next call finds no list and
    // returns an empty map. Each record is removed after it has been copied.
    database().removeKey(kOldConversationIdsKey);
    for (const QString &id : idsText.split(kOldIdSeparator)) {
        const QString key = kOldConversationPrefix + id;
        QString record;
        if (database().getString(key, record)) {
            data.insert(key, record);
            database().removeKey(key);
        }
    }
    return data;
}

// ---- Pages ----

bool ChatManager::messageRequestExists(const MessageRequest &request) const
{
    // An empty currentRequest means that none is being served, so it must not count as a match.
    if (!currentRequest.isEmpty() && request == currentRequest) {
        KLOG(Logger::Debug, QStringLiteral("request is the current request"));
        return true;
    }
    if (requestQueue.contains(request)) {
        KLOG(Logger::Debug, QStringLiteral("request is on request queue"));
        return true;
    }
    KLOG(Logger::Debug, QStringLiteral("request is NEW"));
    return false;
}

// Returns false on each path; pages reach the view through commandResponse. A request without a
// start message is for the newest page and may be answered twice, first from the device and then
// after the archive's answer. One with a start message asks for older messages.
bool ChatManager::respondGetChatMessages(MessageRequest request)
{
    // One-to-one pages hold 30 messages, whatever the view asked for.
    request.setCount(PageSize);
    if (request.isEmpty())
        return false;
    openedChats.insert(request.conversationId());
    if (!request.fromMessageId().isEmpty()) {
        // The archive only for what the device lacks: offline, or where the archive lacks
        // the chat, every stored message is still reached (after the archive's answer, or
        // its time-out, in a damaged chat).
        if (damagedChats.contains(request.conversationId()) || !answerFromStore(request, true))
            enqueueArchiveRequest(request);
        return false;
    }
    // The device's page comes first at every opening, not only the first of the run: a
    // window made again (released by the open-window limit, or reset) would otherwise wait
    // for the archive, which may be out of reach or lack the chat.
    answerFromDatabase(request);
    enqueueArchiveRequest(request);
    return false;
}

// Only one request is with the archive at a time, and the others wait in the order they came.
// Dropping repeats keeps a view that asks again from queueing the same page twice.
void ChatManager::enqueueArchiveRequest(const MessageRequest &request)
{
    if (messageRequestExists(request)) {
        KLOG(Logger::Debug, QStringLiteral("request already exists"));
        return;
    }
    if (currentRequest.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("request set to current"));
        serveRequest(request);
    } else {
        KLOG(Logger::Debug, QStringLiteral("request enqueued"));
        requestQueue.append(request);
    }
}

// The request becomes current and its timer starts before the fetch, so that an answer finds the
// request it belongs to. If no answer comes, the time-out finishes it and the queue moves on.
void ChatManager::serveRequest(const MessageRequest &request)
{
    currentRequest = request;
    pageRequestTimer.start();
    fetchArchivePage(request.conversationId(), request.fromMessageId());
}

void ChatManager::answerFromDatabase(const MessageRequest &request)
{
    Chat *target = chat(request.conversationId());
    if (!request.fromMessageId().isEmpty() || !target)
        return;
    const QList<Message> stored = target->newestMessages(0, PageSize);
    if (stored.isEmpty())
        return;
    MessageRequest found = request;
    // The count follows what was found: with 12 stored messages the reply's request says 12, not
    // 30. An empty chat gets no reply here, and the view waits for the archive.
    found.setCount(stored.size());
    MessageReply reply(found);
    reply.setMessageList(stored);
    reply.setFromArchive(false);
    // The device cannot tell whether the archive holds older messages, so the view is told that
    // there may be more.
    reply.setMoreMessagesExist(true);
    fillRepliedMessages(reply);
    respondReplyGetChatMessage(reply);
}

// Replies with shown messages from the store, starting where the request says. False means that no
// reply was sent, and the caller has to find the answer elsewhere. archiveHasMore keeps the view
// paging when the store itself is at its end.
bool ChatManager::answerFromStore(const MessageRequest &request, bool archiveHasMore)
{
    Chat *target = chat(request.conversationId());
    if (!target)
        return false;
    // Deleted messages are not shown: a page of them would leave the view no message to
    // page on from, so the page reads on until it holds a page of shown ones.
    QList<Message> shown;
    // Gathered over all the parts read, since each getPage call reports only the replied messages
    // of its own part.
    QHash<QString, Message> replied;
    MessageRequest part = request;
    bool storeHasMore = false;
    MessageReply read;
    // Whole parts are added, so the reply can exceed the count. If 10 of the first 30 messages are
    // deleted, 20 are shown and a second part is read; with none deleted there, the reply holds
    // 50.
    while (shown.size() < request.count() && target->getPage(part, read)) {
        const QList<Message> messages = read.messages();
        for (const Message &message : messages) {
            if (message.condition() != MessageCondition::Deleted)
                shown.append(message);
        }
        const QHash<QString, Message> answered = read.repliedMessages();
        for (auto it = answered.cbegin(); it != answered.cend(); ++it)
            replied.insert(it.key(), it.value());
        storeHasMore = read.moreMessagesExist();
        if (!storeHasMore || messages.isEmpty())
            break;
        // Reading goes on from the last message read, even a deleted one; going on from the last
        // shown one could read the same deleted messages again and never end.
        part.setFromMessageId(messages.last().messageId());
    }
    if (shown.isEmpty())
        return false;
    MessageReply reply(request);
    reply.setMessageList(shown);
    reply.setRepliedMessages(replied);
    reply.setFromArchive(true);
    reply.setMoreMessagesExist(storeHasMore || archiveHasMore);
    respondReplyGetChatMessage(reply);
    return true;
}

void ChatManager::fetchArchivePage(const QString &chatId, const QString &fromMessageId)
{
    // Without a handler, before startLoading, nothing is sent and the request ends by its
    // time-out.
    if (chatApiHandler)
        chatApiHandler->startGroupArchive(chatId, fromMessageId, PageSize);
}

void ChatManager::apiChatArchiveReceived(ArchiveCallResult result)
{
    KLOG(Logger::Debug, QStringLiteral("%1 %2 %3")
              .arg(result.chatId(), result.messageId())
              .arg(result.count()));
    processUserChatArchive(result);
}

void ChatManager::processUserChatArchive(const ArchiveCallResult &result)
{
    // What the chat holds after the page, not what the page said: the list follows that.
    QList<Message> kept;
    // Compared after the loop: a page counts toward restoring lost history only if no write failed
    // on this thread meanwhile. Otherwise the damage mark would go while messages are still
    // missing.
    const quint64 failedBefore = StorageHealth::failedWritesOnThisThread();
    for (const Message &message : result.messages()) {
        if (!message.isShownInChat())
            continue;
        Message stands;
        // A copy the chat did not take is left out of kept, so the conversation list does not
        // follow it.
        if (!addServerCopy(message, &stands))
            continue;
        changeMessageState(message.from(), message.messageId(), message.state());
        kept.append(stands);
    }
    if (result.successful() && StorageHealth::failedWritesOnThisThread() == failedBefore)
        noteArchiveStored(result);

    // The archive's deletions are packed as a control message and take the same path as live ones.
    // They come after the page is stored and before the waiting request is answered, so the reply
    // leaves the deleted messages out.
    MessageDeletedMessage deleted;
    // Each deleted entry keeps the id of the message it stands for.
    for (const Message &item : result.deletedMessages())
        deleted.addMessageId(item.messageId());
    if (!deleted.messageIds().isEmpty()) {
        deleted.setConversationId(result.chatId());
        deleted.setConversationType(ConversationType::User);
        deleted.setDeleteInReceiver(false);
        Message control;
        control.setContent(deleted);
        processMessageDeleted(control, DeletionSource::Archive);
    }

    emit receivedArchiveMessages(kept);
    proceedToMessageRequests(result);
}

void ChatManager::noteArchiveStored(const ArchiveCallResult &result)
{
    const auto damaged = damagedChats.find(result.chatId());
    if (damaged == damagedChats.end())
        return;
    // The view pages back from the newest, each older page the archive's first: once a
    // stored page reaches down to where the loss begins, or the archive holds nothing
    // older, everything lost is back, and the device's pages are whole again.
    bool reached = !result.moreMessagesExist();
    // With a loss from time 1000, a page covering 1500 to 1200 does not reach it, but the next
    // one, from 1190 to 990, does, since 990 is not later than 1000.
    for (const Message &message : result.messages())
        reached = reached || message.sendTimeInGmt() <= *damaged;
    if (!reached)
        return;
    KLOG(Logger::Debug, QStringLiteral("lost history fetched again: ") + result.chatId());
    damagedChats.erase(damaged);
}

void ChatManager::xmppChatClientConnected(qlonglong time)
{
    Q_UNUSED(time);
    if (chatApiHandler)
        chatApiHandler->clearArchiveReplacements();
}

// ---- Control messages ----

Message ChatManager::processControlMessage(const Message &message)
{
    // The result is empty unless a deletion took effect; seen, edit and forward-tag messages act
    // on the chat and return nothing to pass on.
    if (!message.isControlMessage())
        return Message();
    switch (message.minorType()) {
    case MessageMinorType::Seen:
        processSeenMessage(message);
        break;
    case MessageMinorType::EditMessage:
        processEditMessage(message);
        break;
    case MessageMinorType::MessageDeleted:
        return processMessageDeleted(message, DeletionSource::Chat);
    case MessageMinorType::RmForwardTag:
        processRemoveForwardTagMessage(message);
        break;
    default:
        break;
    }
    return Message();
}

void ChatManager::processSentControlMessage(const Message &message)
{
    // Of the control messages the user sends from here, only edits are applied to the stored chat
    // at this point; other kinds are ignored.
    if (message.isControlMessage() && message.minorType() == MessageMinorType::EditMessage)
        processEditMessage(message);
}

// A message from B whose body names chat C acts on chat B. The same body in one of the user's own
// messages acts on C.
QString ChatManager::controlledChatId(const Message &message, const QString &namedChatId)
{
    // The sender's address is the one thing about another account's message the chat
    // server vouches for: whatever chat its body names, it speaks only for that chat.
    return message.isMine() ? namedChatId : message.from();
}

QString ChatManager::authorOf(const Message &message)
{
    // A body's author claim is not trusted for another account: its address is.
    return message.isMine() ? message.userId() : message.from();
}

void ChatManager::processSeenMessage(const Message &message)
{
    const QString chatId = message.from();
    if (!isRecipient(chatId))
        return;
    const SeenMessage seen(message);
    Chat *target = chat(chatId);
    if (seen.isEmpty() || !target)
        return;
    // The partner saw the user's messages; the user, on another device, the partner's.
    const Chat::Reader reader = message.isMine() ? Chat::Reader::User : Chat::Reader::Partner;
    // A message that lists no ids still names one in secondaryMessageId, and reading is marked
    // from there.
    const QStringList from = seen.messageIds().isEmpty() ? QStringList{seen.secondaryMessageId()} : seen.messageIds();
    for (const QString &id : from)
        target->markReadFrom(id, reader);
    // Read on another of the user's devices: the count here follows.
    if (message.isMine())
        announceUnreadCount(chatId);
}

void ChatManager::announceUnreadCount(const QString &chatId)
{
    Chat *target = chat(chatId);
    if (!target)
        return;
    emit commandResponse(CMD_UnreadCountChanged,
                         QVariant::fromValue(UnreadCountChange(ConversationType::User, chatId, target->unreadCount())));
}

void ChatManager::processEditMessage(const Message &message)
{
    KLOG(Logger::Debug, QString());
    // The chat checks that the edited message is the editor's own.
    const QString chatId = message.from();
    // from() names the chat for the user's own edits too, so edits received and edits sent take
    // the same path.
    if (!isRecipient(chatId))
        return;
    if (Chat *target = chat(chatId))
        target->editMessage(message);
}

void ChatManager::processRemoveForwardTagMessage(const Message &message)
{
    const RemoveForwardTagMessage removal(message);
    if (removal.isEmpty())
        return;
    const QString chatId = controlledChatId(message, removal.conversationId());
    Chat *target = isRecipient(chatId) ? chat(chatId) : nullptr;
    // The stored message is needed to know its author. If the device does not have it, there is
    // nothing to compare or change, and the request ends here.
    Message stored;
    if (!target || !target->getMessage(removal.messageId(), stored))
        return;
    if (stored.userId() != authorOf(message)) {
        KLOG(Logger::Warning, QStringLiteral("refused from %1 for a message "
                                             "of another user: %2")
                                  .arg(message.userId(), removal.messageId()));
        return;
    }
    target->removeForwardTag(removal.messageId());
}

// Works in two passes: the first checks the authors and may refuse the whole notice, the second
// deletes. The result is the notice narrowed to what was really deleted, or an empty message if
// nothing was.
Message ChatManager::processMessageDeleted(const Message &message, DeletionSource source)
{
    if (!message.isControlMessage()) {
        KLOG(Logger::Debug, QStringLiteral("notControlMessage"));
        return Message();
    }
    if (message.minorType() != MessageMinorType::MessageDeleted) {
        KLOG(Logger::Debug, QStringLiteral("MinorType problem"));
        return Message();
    }
    const MessageDeletedMessage deleted(message);
    if (deleted.isEmpty()) {
        KLOG(Logger::Debug, QStringLiteral("mdm is empty"));
        return Message();
    }
    if (deleted.conversationType() != ConversationType::User) {
        KLOG(Logger::Debug, QStringLiteral("mdm conv type error"));
        return Message();
    }
    // An archive notice was put together by processUserChatArchive with the chat the answer was
    // for, so that id is used directly. A notice from the chat goes through controlledChatId.
    const QString chatId = source == DeletionSource::Archive
            ? deleted.conversationId()
            : controlledChatId(message, message.getManagersChatIdForDeletedMessage());
    Chat *target = chat(chatId);
    if (!target) {
        if (source == DeletionSource::Chat && !message.isMine())
            KLOG(Logger::Warning, QStringLiteral("refused %1 from %2: no chat of its own "
                                                 "with the user")
                                      .arg(message.messageId(), message.userId()));
        return Message();
    }
    const QSet<QString> ids = deleted.messageIds();
    // The user may take any message out of the own view; deleting for the other side too,
    // and every notice of another account, holds only for messages its author wrote.
    const bool ownViewOnly = message.isMine() && !deleted.deleteInReceiver();
    // One message of another author refuses the whole notice, before anything has changed. Ids the
    // device does not have pass this check and drop out in the next loop.
    if (source == DeletionSource::Chat && !ownViewOnly) {
        for (const QString &id : ids) {
            Message stored;
            if (target->getMessage(id, stored) && stored.userId() != authorOf(message)) {
                KLOG(Logger::Warning, QStringLiteral("refused from %1 for a message of "
                                                     "another user: %2")
                                          .arg(message.userId(), id));
                return Message();
            }
        }
    }
    // Starts again without ids and collects those that took effect. If a, b and c are named, b is
    // deleted already and c is unknown, only a is passed on.
    MessageDeletedMessage applied = deleted;
    applied.setMessageIds(QSet<QString>());
    for (const QString &id : ids) {
        // A message deleted already is not deleted twice: the list counted it out once.
        Message stored;
        if (target->getMessage(id, stored) && stored.condition() != MessageCondition::Deleted
            && target->setMessageCondition(id, MessageCondition::Deleted))
            applied.addMessageId(id);
    }
    if (applied.messageIds().isEmpty())
        return Message();
    // The interface hears what was deleted where, not what the notice claimed.
    applied.setConversationId(chatId);
    Message answer = message;
    answer.mergeJsonObject(applied.toJson());
    // The interface is told here, so the archive path can ignore the returned message.
    emit commandResponse(CMD_DeleteMessage, QVariant::fromValue(answer));
    return answer;
}

// Only an answer for the current request's chat counts; one for another chat has been stored by
// now but answers nothing. Once it matches, the request is finished in each case, answered or not,
// so the queue cannot stall.
void ChatManager::proceedToMessageRequests(const ArchiveCallResult &result)
{
    if (currentRequest.isEmpty() || currentRequest.conversationId() != result.chatId())
        return;
    // An empty page that says more exist is not answered: the archive handler asks on for
    // that chat by itself and the view keeps what it shows.
    if (result.successful() && (!result.messages().isEmpty() || !result.moreMessagesExist())) {
        // The page is stored by now, in send-time order with what the device held: the
        // device's page carries on where the archive's ends, with nothing skipped between.
        if (!answerFromStore(currentRequest, result.moreMessagesExist())) {
            MessageReply reply(currentRequest);
            reply.setMessageList(result.messages());
            reply.setMoreMessagesExist(result.moreMessagesExist());
            fillRepliedMessages(reply);
            respondReplyGetChatMessage(reply);
        }
    } else if (!result.successful()) {
        // Out of reach: what the device holds is the answer, and the archive may hold more.
        answerFromStore(currentRequest, true);
    }
    finishCurrentRequest();
}

// The request is cleared before the next is taken, because enqueueArchiveRequest serves at once
// only when none is current. takeFirst removes the next one from the queue first, or it would be
// dropped there as a repeat of itself.
void ChatManager::finishCurrentRequest()
{
    pageRequestTimer.stop();
    currentRequest.clearConversationId();
    KLOG(Logger::Debug, QStringLiteral("current request cleared"));
    if (!requestQueue.isEmpty())
        enqueueArchiveRequest(requestQueue.takeFirst());
}

// Treated like a failed answer: the device's messages go out, marked as possibly having more. An
// archive answer that comes later is still stored by processUserChatArchive.
void ChatManager::pageRequestTimedOut()
{
    if (currentRequest.isEmpty())
        return;
    KLOG(Logger::Warning, QStringLiteral("no archive answer for ")
                              + currentRequest.conversationId());
    answerFromStore(currentRequest, true);
    finishCurrentRequest();
}

// Adds the messages that the page's replies point to, as far as the device has them. One already
// in the reply is not read again, so several replies to the same message cost one lookup.
void ChatManager::fillRepliedMessages(MessageReply &reply) const
{
    // A copy of the list, so that adding replied messages to the reply does not disturb the loop.
    const QList<Message> page = reply.messages();
    for (const Message &message : page) {
        Message replied;
        if (!message.isReply() || reply.findRepliedMessage(message.replyOnMessageId(), replied))
            continue;
        Chat *target = chat(message.from());
        if (target && target->getMessage(message.replyOnMessageId(), replied))
            reply.insertRepliedMessage(replied);
    }
}

void ChatManager::respondReplyGetChatMessage(const MessageReply &reply)
{
    emit commandResponse(CMD_ChatGetMessages, QVariant::fromValue(reply));
}

void ChatManager::analyzeChatWindowReset(Conversation conversation)
{
    // Only chats opened in this run have a window to refill. chatIds is asked as well, because
    // takeChat leaves openedChats as it is and a deleted chat should not be fetched again.
    if (!conversation.isUser() || !openedChats.contains(conversation.id()) || !chatIds.contains(conversation.id()))
        return;
    // The window shows the device's page already; only the archive's is fetched again.
    enqueueArchiveRequest(MessageRequest(conversation.id(), QString(), PageSize));
}

// ---- Commands and the web API ----

void ChatManager::processCommand(Command command, QVariant inputs)
{
    // Read as an id before the command is known; the active-sessions command makes no use of it.
    const QString id = inputs.toString();
    switch (command) {
    case CMD_OpenUserChat:
        if (chatIds.contains(id))
            emit selectConversation(id);
        else
            emit openProfile(id);
        break;
    case CMD_ActiveSessions:
        generalApiHandler.startActiveSessions();
        break;
    case CMD_DeactivateSession:
        generalApiHandler.startDeactivateSession(id);
        break;
    default:
        break;
    }
}

// Null for the archive procedure until startLoading has made the handler, which is why both
// callers test the pointer.
ApiStarterBase *ChatManager::starterFor(ApiProcedure::Type procedure)
{
    // The session starters act only on their own procedures; the archive goes to its handler.
    if (procedure == ApiProcedure::UserChatArchive)
        return chatApiHandler;
    return &generalApiHandler;
}

void ChatManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    if (ApiStarterBase *starter = starterFor(procedure))
        starter->processReply(procedure, managerInput);
}

void ChatManager::result(ApiProcedure::Type pro, int resultCode)
{
    if (ApiStarterBase *starter = starterFor(pro))
        starter->result(pro, resultCode);
}

// ---- Logout and reset ----

void ChatManager::removeAllDbs()
{
    for (const QString &id : chatIds) {
        // chat() makes objects for chats that were let go, so their stored data is removed too. It
        // cannot return null here, since each id comes from chatIds, and that set must stay
        // unchanged during the loop.
        Chat *removed = chat(id);
        removed->remove();
        chats.remove(id);
        delete removed;
        KLOG(Logger::Debug, QStringLiteral("removed chat: ") + id);
    }
    chatIds.clear();
    // Cleared after the loop, since removing a chat may close its database and enter the id again.
    closedChats.clear();
    userWrote.clear();
    StoredManager::removeAllDbs();
    KLOG(Logger::Debug, QStringLiteral("chat DB removed"));
}
