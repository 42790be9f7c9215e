#pragma once

#include "managers/StoredManager.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/Message.h"
#include "webapi/handlers/ArchiveCallResult.h"
#include "webapi/handlers/GeneralApiHandler.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class ApiStarterBase;
class Chat;
class ChatApiHandler;
#include "model/conversation/Conversation.h"
#include "model/control/ConversationClearedMessage.h"
class DraftMessage;
class MessageReply;

// Keeps the signed-in user's one-to-one chats: the list of partners (the recipients), one
// `Chat` per partner, every one-to-one message sent or received, and the chat view's pages
// of history, first from the device and then from the web API's archive, one request at a
// time. Created and owned by the central manager; core thread.
class ChatManager : public StoredManager
{
    Q_OBJECT

public:
    static constexpr int PageSize = 30;
    // How long a page request waits for its archive answer before the next one is served.
    static constexpr int DefaultPageRequestTimeoutMs = 80000;

    explicit ChatManager(QObject *parent = nullptr);
    ~ChatManager() override;

    void setPageRequestTimeout(int milliseconds);

    // Called when the central manager initialises; nothing to do.
    void initialize();
    // The stored recipients, in the order they were added; empty when none can be read.
    QStringList recipients() const;
    bool isRecipient(const QString &chatId) const;
    // Whether the user wrote in the one-to-one chat: a partner the user talks with, not only
    // an account that wrote first. Read from the chat's store once, then kept as it changes.
    bool userWroteIn(const QString &chatId);
    // Stores a one-to-one message: a new partner becomes a recipient; a stored message is
    // written again only with `overwrite`. False for other messages and failed writes.
    bool addMessage(const Message &message, bool overwrite);
    // An archive page's message (`Chat::addServerCopy`), a new partner's making the chat;
    // `kept` is the message as the chat holds it now. False when it was not stored.
    bool addServerCopy(const Message &message, Message *kept);
    // The first message of a new partner: chat, recipient entry, message, `recipientAdded`;
    // false when the message could not be stored.
    bool addNewRecipient(const Message &message);
    // Stores the message and answers `CMD_MessagePairAdded` with it and the message it
    // replies to; false (no answer) when it was not stored.
    bool addMessagePair(const Message &message);
    // A live message as its chat places it (`Chat::placedArrival`); unchanged in a chat
    // that holds nothing yet.
    Message placedArrival(const Message &message) const;
    // The ids whose state changed.
    QStringList changeMessageState(const QString &chatId, const QString &messageId, int state);
    bool setMessageCondition(const QString &chatId, const QString &messageId, int condition);
    bool lastMessage(const QString &chatId, Message &message) const;
    // Whether the partner's stored chat shows the message: its record with its place (a full
    // disk may have taken the record alone).
    bool hasMessage(const QString &chatId, const QString &messageId) const;
    // The partner's stored chat; null before its first message. Core thread. A chat whose
    // database the pool closed is let go at the next turn of the event loop, unless it is
    // open in the view, asked for or sent a receipt (thousands of strangers each kept one),
    // and is made again from its store here: the pointer holds until then.
    Chat *chat(const QString &chatId) const;
    // The chats held in memory now.
    int liveChatCount() const { return chats.size(); }
    int unreadCount(const QString &chatId) const;
    // Newest message first; partners without messages last.
    QStringList recipientsByRecency() const;
    // The stored message a user conversation's draft replies to.
    bool draftReplyMessage(const DraftMessage &draft, Message *message) const;
    void setFilePath(const Message &message);
    void updateSendTime(const Message &message);
    // Removes the chat, its database and its recipient entry; false for an unknown chat or
    // a failed write of the list.
    bool removeSimpleChat(const QString &chatId);
    // Hands over, once, the conversation records earlier versions kept here.
    QMap<QString, QString> getConversationDBData();
    // The user read a partner's chat here: marks it read, sends the partner a seen notice
    // for its newest message (unless that is the user's own) and resets the unread count.
    // False, with nothing done, when the id is not a recipient.
    bool respondSendSeen(const QString &chatId);
    // A page request (`CMD_ChatGetMessages`): the newest page is answered at once from the
    // device when it holds messages of the chat, at every opening, and again for good once
    // the archive's page is stored with them. An older page is the device's when it holds
    // messages older than the anchor; the archive is asked only for what is older than
    // anything the device holds, or, in a chat whose store was found damaged in this run,
    // first for every older page (the device may lack messages between the ones it holds),
    // the page answered from the device once the archive's is stored, until the archive has
    // given back everything down to where the loss began. Always false.
    bool respondGetChatMessages(MessageRequest request);
    // Answers the request in flight once an archive result of its chat is stored (from the
    // device, which holds the result with what it had; when the archive failed, what the
    // device holds), then serves the next.
    void proceedToMessageRequests(const ArchiveCallResult &result);

    // Offered every incoming control message: seen notices, edits, deletions and
    // forward-tag removals of one-to-one chats are applied; anything else passes. Another
    // account changes only its own chat with the user and only messages it wrote. Returns
    // a deletion as it was applied here (its chat, the ids it marked), which the
    // conversation list follows; an empty record for anything else.
    Message processControlMessage(const Message &message);
    // A control message of the user's that the server acknowledged: an edit is applied here.
    void processSentControlMessage(const Message &message);

signals:
    void recipientAdded(Message message);
    void severalRecipientsAdded(QStringList recipients);
    void sendMessage(Message message);
    void resetUnreadCount(QString conversationId);
    void receivedArchiveMessages(QList<Message> messages);
    void selectConversation(QString conversationId);
    void openProfile(QString userId);

public slots:
    void processCommand(Command command, QVariant inputs) override;
    void startLoading() override;
    // Every chat database as well as the manager's own.
    void removeAllDbs() override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;

    void messageStateChanged(Message message);
    void messageEdited(Message message);
    void conversationListInitialUserChats(QStringList chatIds);
    void conversationAdded(Conversation conversation);
    void conversationUpdated(Conversation conversation);
    void conversationRemoved(QString conversationId);
    void analyzeChatWindowReset(Conversation conversation);
    void clearMessages(ConversationClearedMessage cleared);
    void apiChatArchiveReceived(ArchiveCallResult result);
    // The chat connection is up: the archive's page anchors are forgotten.
    void xmppChatClientConnected(qlonglong time);

private:
    // Where a deletion comes from: the chat connection, where it binds only its author's
    // messages, or the archive, which is authoritative.
    enum class DeletionSource { Chat, Archive };

    void processSeenMessage(const Message &message);
    void processEditMessage(const Message &message);
    // The deletion as applied; an empty record when it changed nothing.
    Message processMessageDeleted(const Message &message, DeletionSource source);
    void processRemoveForwardTagMessage(const Message &message);
    // The chat a control message may change: the sender's own chat for another account,
    // the named one for the user's own account.
    static QString controlledChatId(const Message &message, const QString &namedChatId);
    static QString authorOf(const Message &message);
    // Stores the page, applies its deletions, hands it on and answers the waiting request.
    void processUserChatArchive(const ArchiveCallResult &result);
    // A successful archive page, stored whole: a damaged chat whose lost part it reaches is
    // paged from the device again.
    void noteArchiveStored(const ArchiveCallResult &result);
    void announceUnreadCount(const QString &chatId);

    // A message of the user's own in a chat `userWroteIn` looked at already.
    void noteAuthor(const Message &message);
    void ensureDatabaseOpen();
    bool addRecipient(const QString &chatId);
    // One read and one write of the stored list for all of them.
    bool addRecipients(const QStringList &chatIds);
    bool saveRecipients(const QStringList &recipients);
    // True when the list changed and was written, or did not hold the id.
    bool removeRecipient(const QString &chatId);
    void createChat(const QString &chatId);
    // Takes the chat out of memory and out of the known chats, for removal; null when unknown.
    Chat *takeChat(const QString &chatId);
    void addChat(const QString &chatId);
    void deleteChat(const QString &chatId);
    // The chats whose databases the pool closed, let go when nothing needs them.
    void noteClosedChat(const QString &chatId);
    void letIdleChatsGo();
    bool isNeeded(const QString &chatId, const Chat *held) const;

    bool messageRequestExists(const MessageRequest &request) const;
    // The archive's part of a page request: dropped when an equal one is in flight or
    // waiting, else served now or queued.
    void enqueueArchiveRequest(const MessageRequest &request);
    void serveRequest(const MessageRequest &request);
    void answerFromDatabase(const MessageRequest &request);
    // The request's final answer from the device's page for it, saying more exist when the
    // device or (`archiveHasMore`) the archive holds older messages; false when the device
    // holds no page for it.
    bool answerFromStore(const MessageRequest &request, bool archiveHasMore);
    void fetchArchivePage(const QString &chatId, const QString &fromMessageId);
    void fillRepliedMessages(MessageReply &reply) const;
    void respondReplyGetChatMessage(const MessageReply &reply);
    // Ends the request in flight, answered or not, and serves the next waiting one.
    void finishCurrentRequest();
    void pageRequestTimedOut();
    ApiStarterBase *starterFor(ApiProcedure::Type procedure);

    // Every partner's chat id, and the chats held in memory (made on demand).
    QSet<QString> chatIds;
    mutable QHash<QString, Chat *> chats;
    QSet<QString> closedChats;
    QTimer idleChatsTimer;
    MessageRequest currentRequest;
    QList<MessageRequest> requestQueue;
    QSet<QString> openedChats;
    // The chats looked at by `userWroteIn`, and whether the user wrote in each.
    QHash<QString, bool> userWrote;
    // Chats whose store lost part of its history in this run, with the send time from which
    // messages may be missing (`Chat::lostHistorySince`): their older pages come from the
    // archive first until the archive has given back everything down to that time.
    QHash<QString, qint64> damagedChats;
    GeneralApiHandler generalApiHandler;
    ChatApiHandler *chatApiHandler = nullptr;
    QTimer pageRequestTimer;
};
