#pragma once

#include "conversationstore/ConversationDataBase.h"
#include "conversationstore/ConversationDraftController.h"
#include "conversationstore/ConversationMessageController.h"
#include "conversationstore/ConversationMuteController.h"
#include "conversationstore/ConversationOwnChanges.h"
#include "conversationstore/ConversationPinController.h"
#include "conversationstore/ConversationUnreadCountController.h"
#include "managers/CommandReceiver.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/Conversation.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"
#include "runtime/SlicedWork.h"
#include "webapi/ApiProcedure.h"
#include "webapi/handlers/ConversationApiHandler.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QQueue>

#include <functional>

// The heart of the conversation store: keeps the working set of the user's conversations,
// merges the server's "Conversation List" and "Conversation Update" replies with the
// stored records and with the groups and channels of the latest "User List", and builds
// the list rows the conversation tabs show. Owns the store, the list procedures and the
// data controllers. A member of the conversation manager; core thread, direct connections
// only: a conversation the store announces is in the working set before the storing call
// returns.
class ConversationDataHandler : public CommandReceiver
{
    Q_OBJECT

public:
    explicit ConversationDataHandler(QObject *parent = nullptr);

    ConversationDataBase *dataBase() { return &m_dataBase; }
    // The working set, by conversation id.
    const QHash<QString, Conversation> &conversations() const { return m_convs; }

    // The first list after the managers loaded: the stored conversations when the store
    // has them and a request time, then the changes since; otherwise the server's list.
    // The contacts (one per one-to-one chat partner) and bots are kept for the rows of
    // every later update.
    void initializeConversations(const QHash<QString, Contact> &contacts, const QHash<QString, GroupInfo> &groups,
                                 const QHash<QString, ChannelInfo> &channels, const QHash<QString, BotData> &bots);
    // The groups and channels of a "User List" reply; each reply lets a waiting merge run.
    void setUserListGroupInfos(const QHash<QString, GroupInfo> &groups);
    void setUserListChannelInfos(const QHash<QString, ChannelInfo> &channels);
    // Every successful web-API reply; only the list procedures are looked at.
    void processReply(ApiProcedure::Type procedure, const QJsonObject &reply);
    // Logout: the store's database goes; the working set stays as it is.
    void removeDataBase();

    // The data controllers, for the conversation manager's entries that pass straight on.
    ConversationPinController *pinController() { return &m_pinController; }
    ConversationMuteController *muteController() { return &m_muteController; }
    ConversationMessageController *messageController() { return &m_messageController; }
    ConversationUnreadCountController *unreadCountController() { return &m_unreadCountController; }
    ConversationDraftController *draftController() { return &m_draftController; }
    const ConversationOwnChanges &ownChanges() const { return m_ownChanges; }

    // A control message goes, by its minor type, to exactly one data controller; any
    // other message is ignored.
    void processControlMessage(const Message &msg);
    // Channel posts removed in bulk, as of the server-corrected now.
    void removedChannelMessages(const ChannelBulkMessageRemovedMessage &removed);

    // A group, channel or bot that arrived on its own gets a conversation; its row goes
    // to the tabs once the store has it. One the working set knows only announces the
    // record (groupInfoUpdated, ...).
    void addConversation(const GroupInfo &info);
    void addConversationAndSelect(const GroupInfo &info);
    void addConversation(const ChannelInfo &info);
    void addConversationAndSelect(const ChannelInfo &info);
    void addConversation(const BotData &data);
    // A one-to-one chat that began with `msg`: its row goes to the tabs at once.
    void addConversation(const Contact &contact, const Message &msg);
    // A group or channel the user left; an id the working set does not hold is ignored.
    void removeConversation(const QString &id);

    // The conversation's mute flag is the authority for the records shown elsewhere.
    void fixMuteStatus(Contact &contact) const;
    void setAllContactsData(QHash<QString, Contact> contacts);
    void openProfileResponse(Contact contact);
    void contactAdded(Contact contact);
    void openGroupProfile(GroupInfo info);
    void openChannelProfile(ChannelInfo info);

signals:
    void start(ApiProcedure::Type pro, QHash<QString, QJsonValue> inputs);
    // A complete set of rows, replacing what the tabs hold: after the first list, and
    // after every merged update.
    void cwdInitialList(QHash<QString, ChatWidgetData> cwds);
    void cwdUpdateList(QHash<QString, ChatWidgetData> updateData);
    // The ids of the one-to-one and of the bot conversations of the working set, in parts:
    // a large set goes a slice of the core thread's time a turn, so that a command coming
    // meanwhile waits for one part at most. A set of nothing is told as one empty part.
    void conversationListInitialUserChats(QStringList ids);
    void conversationListInitialBotChats(QStringList ids);
    // An update replaced this conversation's record; its chat may have to reload.
    void analyzeChatWindowReset(Conversation conv);
    // A row built from a group, channel or bot, once the store holds its conversation.
    void chatWidgetDataAdded(ChatWidgetData data);
    void chatWidgetDataAddedAndSelected(ChatWidgetData data);
    void conversationAdded(Conversation conv);
    void conversationUpdated(Conversation conv);
    void conversationRemoved(QString id);
    // Relayed from the data controllers.
    void sendMessage(Message msg);
    void lastMessageChanged(Conversation conv);
    void lastMessageChangedByUser(Conversation conv);
    void lastMessageDeleted(Conversation conv);
    void unreadCountChanged(Conversation conv);
    void clearMessages(ConversationClearedMessage ccm);
    void pinStatusChanged(Conversation conv);
    void muteStatusChanged(Conversation conv);
    void draftChanged(Conversation conv);
    void setMessageSeenStates(QString chatId);
    // A record whose conversation the working set already holds.
    void groupInfoUpdated(GroupInfo info);
    void channelInfoUpdated(ChannelInfo info);
    void contactUpdated(Contact contact);
    void botDataUpdated(BotData data);

public slots:
    // Every connect of the chat client but the first asks for the changes since the
    // stored request time.
    void xmppChatClientConnected(qlonglong time);
    void conversationListResponse(QHash<QString, Conversation> convs);
    void conversationUpdateResponse(QHash<QString, Conversation> convs);

private slots:
    // A reply's "RequestTime", reported before its list or update.
    void requestTimeReceived(qlonglong requestTime);
    // The store's announcements, the only road into and out of the working set.
    void dbConversationAdded(Conversation conv);
    void dbConversationUpdated(Conversation conv);
    void dbConversationRemoved(QString id);

private:
    // Hangs a data controller under the handler with the working set and the store.
    void adoptController(ConversationDataControllerBase *controller);
    void startConversationUpdate();
    void connectControllers();
    // The row waits in `waiting` until the store announces its conversation as added.
    void waitForConversation(const ChatWidgetData &row, QMap<QString, ChatWidgetData> &waiting);
    template <typename Info, typename BuildRow, typename Known>
    void addEntityConversation(const QString &id, const Info &info, BuildRow buildRow, Known known,
                               QMap<QString, ChatWidgetData> &waiting);
    bool conversationMute(const QString &id) const;
    // Hands the store the request time of the reply being handled, if it had one: an
    // update's at once, a list's once the store has taken the list (it is written after it).
    void takeReplyRequestTime();

    // List merge: runs once the list and both user lists are in; an update waiting with the
    // list is merged right after it, on the same user lists.
    void processConversationList();
    void compareConversationsWithUserList();
    // Update merge: runs once an update and both user lists are in.
    void processConversationUpdate();
    void processDeletedConversations();
    void processUpdateCommonConversations();
    void processNewUserConversations();
    void processUpdatedConversations();

    // A row for each group or channel of the user list without a conversation, its
    // conversation taken from `update` when that holds one, else empty; and away with
    // each conversation whose group or channel the user list lacks.
    void syncGroupsWithUserList(const QHash<QString, Conversation> &update);
    void syncChannelsWithUserList(const QHash<QString, Conversation> &update);
    template <typename Info, typename BuildRow>
    void syncWithUserList(const QHash<QString, Conversation> &ofKind, const QHash<QString, Info> &infos,
                          const QHash<QString, Conversation> &update, BuildRow buildRow);
    void removeConversations(const QStringList &ids);

    void processInitialConversations(const QHash<QString, Conversation> &conversations,
                                     const QHash<QString, Contact> &contacts,
                                     const QHash<QString, GroupInfo> &groups,
                                     const QHash<QString, ChannelInfo> &channels,
                                     const QHash<QString, BotData> &bots);
    // Hands the working set's user and bot ids out a slice a turn, the first at once: an
    // id whose conversation went meanwhile is passed over, and a later hand-out takes the
    // place of one still running (it names the whole working set again).
    void emitChatIds();
    // The next `count` ids of the hand-out; returns how many wait.
    int handOutChatIds(int count);
    void resetMergeState();

    ConversationDataBase m_dataBase;
    ConversationApiHandler m_apiHandler;
    ConversationPinController m_pinController;
    ConversationMuteController m_muteController;
    ConversationMessageController m_messageController;
    ConversationUnreadCountController m_unreadCountController;
    ConversationDraftController m_draftController;
    QHash<int, std::function<void(const Message &)>> m_controlDispatch;
    QHash<QString, Conversation> m_convs;
    // The chat ids being handed out: the working set as it was at the start, the next of
    // it, how many wait, and whether the next part is the first.
    QHash<QString, Conversation> m_handOutSet;
    QHash<QString, Conversation>::const_iterator m_handOutNext;
    int m_handOutLeft = 0;
    bool m_handOutStarts = false;
    SlicedWork m_chatIdHandOut;
    QHash<QString, Contact> m_initialChats;
    QHash<QString, BotData> m_initialBots;
    QMap<QString, ChatWidgetData> m_toBeSynced;
    QMap<QString, ChatWidgetData> m_toBeSyncedAndSelect;
    QHash<QString, ChannelInfo> m_userListChannelInfos;
    QHash<QString, GroupInfo> m_userListGroupInfos;
    QHash<QString, Conversation> m_pendingUpdate;
    bool m_channelInfosReady = false;
    bool m_groupInfosReady = false;
    bool m_listResponseReady = false;
    bool m_updateResponseReady = false;
    bool m_firstConnect = true;
    qint64 m_replyRequestTime = 0;
    bool m_replyHasRequestTime = false;
    ConversationOwnChanges m_ownChanges;
    // The stamps of the update requests not answered yet, oldest first, and the oldest of
    // the answers waiting to be merged (an answer lost on the way leaves its stamp for the
    // next: an older stamp keeps more of the user's changes, never fewer).
    QQueue<quint64> m_updateStamps;
    quint64 m_pendingUpdateStamp = 0;
    bool m_hasPendingUpdateStamp = false;
};
