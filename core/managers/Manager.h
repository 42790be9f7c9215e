#pragma once

#include "conversationstore/ConversationHistory.h"
#include "managers/AbstractManager.h"
#include "model/conversation/ChannelMessageCondition.h"
#include "model/conversation/LVReply.h"
#include "model/entity/Contact.h"
#include "model/message/Message.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QVariant>

#include <QXmppClient.h>

class BotManager;
class LookupResult;
class ChannelManager;
class ChatManager;
class ContactManager;
class ConversationManager;
class GroupManager;
class LandingManager;
class LikeManager;
class ViewManager;
class XMPPManager;

// The hub of the core: creates the domain managers, runs their loading chain, is the one
// door of the command bus (every command is handled here, handed to its owner or
// dropped) and spreads the web API's replies and outcomes to every manager. Created by
// the core object as its child; lives on the core thread.
class Manager : public AbstractManager
{
    Q_OBJECT

public:
    // Who takes a command value.
    enum class CommandOwner {
        Dropped,
        Self,
        Contacts,
        Chats,
        Channels,
        Conversations,
        Groups,
        Stickers,
        Bots,
        Landing,
    };
    Q_ENUM(CommandOwner)

    // Commands held while the managers load; any beyond this are dropped.
    static constexpr int kMaxHeldCommands = 512;

    explicit Manager(QObject *parent = nullptr);

    static CommandOwner ownerOf(int command);

    // Connects to the chat server (or asks for credentials), asks for the own profile and
    // reports the interface settings and the chat connection state. Called by the core
    // object once the interface is ready, after loading.
    void onInitialize();
    bool isLoaded() const { return m_loaded; }
    XMPPManager *xmppManager() const { return m_xmppManager; }
    ChatManager *chatManager() const { return m_chatManager; }
    QXmppClient::State chatClientState() const;

signals:
    void logOut();
    void apiResult(ApiProcedure::Type pro, int resultCode);
    void replyReceived(ApiProcedure::Type procedure, QJsonObject managerInput);

public slots:
    // Creates the managers and starts their loading chain; runs once per run.
    void startLoading() override;
    void loadingFinishedSLOT();
    void processCommand(Command command, QVariant inputs) override;
    void processReply(ApiProcedure::Type procedure, QJsonObject managerInput) override;
    void result(ApiProcedure::Type pro, int resultCode) override;
    // A reply refused for its size: the user is told which list did not come.
    void replyRefused(ApiProcedure::Type pro);
    void salamVariables(QString authValue, QString encMethod);
    void replyReport(ApiProcedure::Type procedure, QJsonObject reportObject);
    void respondReSyncContacts();
    void chatServerStateChanged(QXmppClient::State state);
    void knockStart() override;
    void knockManagersFinished();
    void removeAllDbs() override;
    void respondMessageAdded(Message msg);
    void respondMessageStateChange(QString chatId, QString msgId, int state);
    // Message traffic of the messaging manager.
    void incommingMessage(Message msg);
    void messageSent(Message msg);
    void messageSendFailed(Message msg);
    void chatComposingStateChanged(QString chatId, bool composingState);
    void channelMessageConditionChanged(ChannelMessageCondition cMC);
    // Counters of the view manager: the channel's posts take them, then the interface.
    void viewGetResults(LVReply reply);
    // A user's last activity, `seconds` before now on the server's clock.
    void lastSeen(QString number, int seconds);
    // A user's presence came online or went: last seen now.
    void availabilityChanged(QString number, bool available);
    // The server took the last block request.
    void userBlocked();
    // The server created the group the interface asked for: its id answers the request.
    void groupCreated(QString jid);

private:
    using Handler = void (Manager::*)(const QVariant &);
    struct Route {
        CommandOwner owner = CommandOwner::Dropped;
        Handler handler = nullptr;
    };
    static const QHash<int, Route> &routes();

    void route(Command command, const QVariant &inputs);
    CommandReceiver *ownerManager(CommandOwner owner) const;
    void createManagers();
    void setupConnections();
    void connectStandardLinks(AbstractManager *manager);
    void connectMessageTraffic();
    void connectConversationList();
    // The histories the conversation list reads deletions in.
    ConversationHistory conversationHistory() const;
    void connectGroups();
    void initializeConversation();
    // Stores and shows a message of the user's (not sent yet when `queued`, failed when its
    // queue could not take it); one its chat cannot store (a full disk) is still shown, from
    // memory, so that a typed text never vanishes.
    void outgoingMessage(Message msg, bool queued = true);
    void showUnstoredMessage(const Message &msg);
    // A kept text shown failed goes into its chat, failed.
    void storeKeptMessage(Message msg);
    // Every manager may act on an incoming control message, each deciding by itself.
    void processControlMsg(const Message &msg);
    // The user's own control messages once the server has them.
    void processSentControlMessages(const Message &msg);
    void connectBlockListAndLastSeen();
    // Answers a user's last activity at that time, with what the presences said of the user.
    void respondLastSeenOf(const QString &number, qint64 secondsSinceEpoch);
    void makeKnockChain();
    // The file store, on its own thread, is the chain's last link.
    void knockFileStore();
    void loadMainSettings();
    void saveMainSettings();
    void errorHandler(int code);
    void respondGetSetting();

    // The commands this manager handles itself, one per value.
    void respondBlockUser(const QVariant &inputs);
    void respondGetContact(const QVariant &inputs);
    void respondReSync(const QVariant &inputs);
    void respondLastSeen(const QVariant &inputs);
    void respondPostPoll(const QVariant &inputs);
    void respondSendMessage(const QVariant &inputs);
    void sendChannelPost(Message post);
    // A post on its way: stored and shown in its channel, and named in the conversation list.
    void channelPostSent(const Message &post);
    void respondSendSeen(const QVariant &inputs);
    void respondChatGetMessages(const QVariant &inputs);
    void respondRemoveSimpleChat(const QVariant &inputs);
    void respondSetFilePath(const QVariant &inputs);
    void respondEditMessage(const QVariant &inputs);
    void respondMessageDeleted(const QVariant &inputs);
    void respondComposing(const QVariant &inputs);
    void respondPausedComposing(const QVariant &inputs);
    void respondGroupCreate(const QVariant &inputs);
    void respondGroupDeleteHistory(const QVariant &inputs);
    void respondGroupLeave(const QVariant &inputs);
    void respondGroupAddMember(const QVariant &inputs);
    void respondGroupAddAdmin(const QVariant &inputs);
    void respondGroupChangeRole(const QVariant &inputs);
    void respondGroupEdit(const QVariant &inputs);
    void respondGroupRemoveMember(const QVariant &inputs);
    void respondGroupJoin(const QVariant &inputs);
    void respondGetMessages(const QVariant &inputs);
    void respondGetSettingCommand(const QVariant &inputs);
    void respondGetLikesViews(const QVariant &inputs);
    void respondStoreViews(const QVariant &inputs);
    void respondLikeStatusChange(const QVariant &inputs);
    void respondSaveSetting(const QVariant &inputs);
    void respondLookup(const QVariant &inputs);
    void respondLookupForPreview(const QVariant &inputs);
    // Reads a "Lookup" reply and hands the found thing to the manager of its kind.
    void processLookup(const QJsonObject &reply);
    // A found user, marked as a contact (with the number) when the address book has it.
    void respondUserLookup(const LookupResult &result);
    // The other kinds of a lookup's answer: shown as found, or opened for a preview.
    void showChannelLookup(const LookupResult &result);
    void openChannelPreview(const LookupResult &result);
    void showStickerLookup(const LookupResult &result);
    void showGroupLookup(const LookupResult &result);
    void showBotLookup(const LookupResult &result);
    void openBot(const LookupResult &result);
    void showLandingLookup(const LookupResult &result);
    void respondLogout(const QVariant &inputs);
    void respondForwardInfo(const QVariant &inputs);
    void respondSetDraftMessage(const QVariant &inputs);
    void respondShowMarket(const QVariant &inputs);

    ContactManager *m_contactManager = nullptr;
    ChatManager *m_chatManager = nullptr;
    XMPPManager *m_xmppManager = nullptr;
    GroupManager *m_groupManager = nullptr;
    ChannelManager *m_channelManager = nullptr;
    ViewManager *m_viewManager = nullptr;
    LikeManager *m_likeManager = nullptr;
    ConversationManager *m_conversationManager = nullptr;
    BotManager *m_botManager = nullptr;
    LandingManager *m_landingManager = nullptr;

    QStringList m_previewLookupKeys;
    bool m_previewLookup = false;
    Contact m_blockContact;
    // Commands that arrived before the managers had loaded, replayed in order after.
    QList<QPair<Command, QVariant>> m_heldCommands;
    bool m_loaded = false;
    bool m_knockChainMade = false;
};
