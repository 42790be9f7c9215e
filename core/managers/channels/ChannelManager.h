#pragma once

#include "managers/MessageRequestQueue.h"
#include "managers/StoredManager.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/control/DraftMessage.h"
#include "model/conversation/ChannelMessageCondition.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/LVReply.h"
#include "model/command/LikePair.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/NotificationMessage.h"
#include "model/entity/ChannelCreateRequest.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelMemberAdd.h"
#include "model/message/Message.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/PollData.h"
#include "webapi/handlers/ArchiveCall.h"
#include "webapi/handlers/ChannelApiHandler.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

class Channel;
class ChatOwner;
class MessageReply;

// Keeps the channels the user follows or owns, each with its posts, in "channelDataBase":
// takes the interface's channel commands, drives the channel procedures through its own
// web-API handler, sends posts, serves history pages and applies channel control messages.
// Created and owned by the central manager; core thread.
class ChannelManager : public StoredManager
{
    Q_OBJECT

public:
    // History pages served from the local store at the first request of a run.
    static constexpr int LocalPageSize = 30;
    // Posts asked of the server for a page, and for the newest posts of a new channel.
    static constexpr int ServerPageSize = 20;

    explicit ChannelManager(QObject *parent = nullptr);
    ~ChannelManager() override;

    // The channel's posts; null for a channel not in the table.
    ChatOwner *historyOf(const QString &channelId) const;

    // ---- Store ----
    QStringList readChannelIds() const;
    void writeChannelIds(const QStringList &ids);
    void writeChannelRecord(const ChannelInfo &info);
    // False when the id is not in the table; else the record goes to `out`.
    bool findChannelInfo(const QString &channelId, ChannelInfo *out) const;
    QHash<QString, ChannelInfo> conversationChannelInfos() const;
    bool isLoaded() const { return m_loaded; }

    // ---- Posts ----
    // Hands a post to the web API, one at a time; returns the id it went out with (given
    // here when it had none), or an empty text when nothing was sent.
    QString sendMessage(Message msg);
    // The ids of the channel's posts that the acknowledgement turned seen.
    QStringList messagesSent(const QString &channelId, const QStringList &messageIds);
    // Stores a post that arrived or left by any road and answers it with the post it
    // replies to; false when it was not stored (unknown channel, known post).
    bool addMessagePair(Message msg);
    // A post received over the chat connection: stored as above only when its author (the
    // stanza's sender) is the channel's own address or one of its editors.
    bool addReceivedPost(const Message &msg);
    bool addMessage(Message msg, bool notify);
    void viewGetResults(const LVReply &reply);
    void setLikeStatus(const LikePair &like);
    // True when the channel holds the post the draft replies to; it goes to `out`.
    bool setDraftMessage(const DraftMessage &draft, Message *out);
    void setFilePath(const Message &message);

    // ---- Control messages ----
    // Every received control message; the channel ones change the channels and posts.
    // Returns a posts removal as it was applied here, which the conversation list follows;
    // an empty record for anything else and for a removal refused.
    Message processControlMessage(const Message &msg);
    // The user deletes posts (a bulk-removal control message).
    void respondChannelBulkMessageRemoved(const Message &msg);
    // The user edits a post (an EDIT_MESSAGE control message to the channel).
    void respondChannelMessageEdit(const Message &edit);
    void postPoll(const PollData &poll);
    void processForwardInfo(const MessageForwardInfo &info);

signals:
    void notification(NotificationMessage msg);
    // A post or notice of the user's own the manager made and sent (a poll's post, an
    // edit's notice): the channel's history and the list take it as the user's.
    void messageAdded(Message msg);
    void channelRemoved(QString id);
    void channelMessageConditionChanged(ChannelMessageCondition cMC);
    void sendXmppMessage(Message msg);
    void userListChannelInfosReady(QHash<QString, ChannelInfo> channels);
    void channelAdded(ChannelInfo info);
    void channelData(ChannelInfo info);
    void channelJoined(ChannelInfo info);
    void receivedArchiveMessages(QList<Message> msgs);
    void selectConversation(QString id);
    void removedChannelMessage(ChannelBulkMessageRemovedMessage cbmr);
    void openChannelProfile(ChannelInfo info);
    // A post as its edit left it, whoever edited it.
    void postEdited(Message post);

public slots:
    void xmppChatClientConnected(qlonglong lastTimeConnected);
    void addChannelSLOT(ChannelInfo info, bool emitAdded);
    void removeChannel(QString channelId, bool emitRemoved = true);
    void channelLeft(QString channelId);
    void startLoading() override;
    void result(ApiProcedure::Type procedure, int outcome) override;
    void removeAllDbs() override;
    void messageStateChanged(Message msg);
    void messageConditionChanged(Message msg);
    void messageEdited(Message msg);
    void messageEdited(ChannelEditMessage cem);
    void analyzeChatWindowReset(Conversation conv);
    void setMessageSeenStates(QString chatId);
    void processCommand(Command command, QVariant inputs) override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void apiArchiveReceived(ArchiveCall archiveCall, QList<Message> msgs);
    void apiArchiveFailed();
    void apiOpenProfile(ChannelInfo info);
    bool respondForwardDetailToUI(MessageForwardInfo mfi, ChannelInfo info);
    void messageSent(Message msg);
    void channelDeleted(QString id);
    void bulkMessageRemoved(ChannelBulkMessageRemovedMessage cbmr);
    void sendChannelMembershipAddedMessages(ChannelCreateRequest req);
    void sendChannelMembershipAddedMessages(ChannelMemberAdd req);
    void sendChannelMembershipRemovedMessage(QString channelId, QString removedUserId);
    void sendChannelChangeMetadataMessage(QString channelId);

private:
    using CommandHandler = std::function<void(ChannelManager &, const QVariant &)>;
    static const QHash<int, CommandHandler> &commandHandlers();

    // Store and table.
    void loadAllChannels();
    void loadChannel(const QString &channelId);
    // Opens the store again after a reset removed it, so that later records are kept.
    bool ensureStoreOpen();
    // Adds the id to "channelIds" when missing, then writes the record.
    void storeChannel(const ChannelInfo &info);
    // Opens the channel's posts and takes it into the table (replacing one of that id).
    void insertChannel(Channel *channel);
    void destroyChannel(Channel *channel);
    // Everything of the channel but its place in the id list.
    void forgetChannel(const QString &channelId, bool emitRemoved);
    // Takes a channel not in the table into it and writes its record; the id list is the
    // caller's.
    Channel *createChannel(const ChannelInfo &info);
    // The one road by which a single server record enters the table and the id list.
    void insertOrUpdateChannel(ChannelInfo info, bool emitAdded, bool keepLocalFlags);
    // A fresh server record of a channel in the table becomes its stored record, told to the
    // list and the open chat; nothing for another channel.
    void keepServerRecord(const ChannelInfo &info);
    Channel *channel(const QString &channelId) const { return m_channels.value(channelId); }
    void dropAllChannels();

    // "User List".
    void applyUserList(const QJsonObject &reply);
    // The reply's channels become the stored ones: those it lacks are forgotten, the others
    // kept or added in the id list, and each record replaced by the reply's.
    void processUserList(const QHash<QString, ChannelInfo> &channels);
    // A server record of the list replaces the live one; the user's mute stays. The id list
    // is the caller's.
    void takeServerRecord(const ChannelInfo &info);
    void setUserListChannels(const QHash<QString, ChannelInfo> &channels);

    // Commands with a step of their own; a known channel is selected, not asked for.
    void joinChannel(const QString &id);
    void previewChannel(const QString &id);
    void openProfile(const QString &id);

    // Post conditions, one request in flight.
    void changeMessageCondition(const ChannelMessageCondition &condition);
    void sendNextCondition();
    void conditionAnswered(bool succeeded);

    // Posts and pages.
    bool storeChannelMessage(Message &msg);
    void runPageRequest(const MessageRequest &request);
    // The page goes to the server when none is in flight, or waits its turn; never twice.
    void queuePage(const MessageRequest &request);
    void answerFromLocalStore(const MessageRequest &request);
    void finishPageRequest(const QString &chatId, const QList<Message> &list, bool finished, bool answering);
    void fillRepliedMessages(Channel *owner, MessageReply &reply);
    void markSeen(const QString &channelId, const QString &messageId);

    // Control messages.
    void processChannelChangeMetadata(const Message &msg);
    void processChannelMembershipRemove(const Message &msg);
    void processChannelMembershipAdd(const Message &msg);
    void processChannelMembershipChangeRole(const Message &msg);
    bool processChannelBulkRemoved(const Message &msg);
    void processChannelEditMessage(const Message &msg);
    void applyBulkRemoved(const ChannelBulkMessageRemovedMessage &cbmr);
    void applyPostEdit(const ChannelEditMessage &cem);
    // Whether the sender of a control message may change the channel's posts and data:
    // the channel itself, its owner or one of its administrators.
    bool isChannelEditor(const Message &msg, const QString &channelId) const;
    // Asks the server whether the user still follows the channel before its posts go.
    void checkMembership(const QString &channelId);
    // Asks the server for a channel a notice names; an unknown one is kept only when its
    // record says the user follows it.
    void askForNamedChannel(const QString &channelId);
    void channelDataReceived(const ChannelInfo &info);
    void sendMembershipAdded(const QString &channelId, const QString &member, int role);
    void decomposePollCreate(const QJsonObject &reply);

    ChannelApiHandler m_handler;
    QHash<QString, Channel *> m_channels;
    QString m_pendingPollChannel;
    PollData m_pendingPoll;
    MessageRequestQueue m_pages;
    // The condition changes asked for, the first one in flight.
    QList<ChannelMessageCondition> m_conditions;
    bool m_loaded = false;
    QString m_pendingJoin;
    // Channels whose removal notice waits for the server's word on the membership.
    QSet<QString> m_membershipChecks;
    // Channels unknown here that a notice named, waiting for the server's record.
    QSet<QString> m_channelClaims;
};
