/*
 * Stands between the interface's commands and the managers of the data areas: it creates them,
 * links their signals and routes each command to one of them or to a handler here. Loading comes
 * first, as a queued chain from contacts to bots; commands arriving earlier are held until
 * loadingFinishedSLOT, and onInitialize then connects the chat client and fills the conversation
 * list. Replies of the web API are broadcast to the managers, while chat messages are sorted by
 * major type into a store and then shown in the list. Reset and logout walk the managers in fixed
 * orders.
 */
#include "managers/Manager.h"

#include "files/FileManager.h"
#include "files/UploadManager.h"
#include "files/FileNamingPattern.h"
#include "managers/ChatOwner.h"
#include "managers/bots/BotManager.h"
#include "managers/channels/ChannelManager.h"
#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "managers/contacts/ContactManager.h"
#include "managers/conversations/ConversationManager.h"
#include "managers/groups/GroupManager.h"
#include "managers/landing/LandingManager.h"
#include "managers/likes/LikeManager.h"
#include "managers/messaging/XMPPManager.h"
#include "managers/polls/PollManager.h"
#include "managers/stickers/StickerManager.h"
#include "managers/views/ViewManager.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageBreaker.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationType.h"
#include "model/command/GroupAddMemberPair.h"
#include "model/command/GroupChangeRoleRequest.h"
#include "model/command/LVRequest.h"
#include "model/command/LikePair.h"
#include "model/message/MessagePair.h"
#include "model/conversation/MessageRequest.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/UISetting.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/GroupLookup.h"
#include "model/entity/LastSeen.h"
#include "xmpp/LastSeenExtension.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/LookupResult.h"
#include "model/entity/UserLookup.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageForwardInfo.h"
#include "model/message/MessageMinorType.h"
#include "model/message/PollData.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/StorageHealth.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "runtime/SettingsStore.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ReplyBounds.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace {

// The messaging manager starts the reset chain this long after the interface was told.
constexpr int kKnockStartDelayMs = 200;
const QChar kLookupKeyPrefix = QLatin1Char('@');
// The toast of a lookup that found nothing.
const char kLookupFoundNothing[] = QT_TRANSLATE_NOOP("ToastMessage", "_LookupFoundNothing");

// The payload as the record the command expects; a payload of another type becomes an
// empty record and the command is still processed.
template <typename T>
T payload(const QVariant &inputs)
{
    return qvariant_cast<T>(inputs);
}

// A key of the lookup as typed: a leading at sign is not part of it.
QString lookupKey(QString key)
{
    // One sign at most is taken off: "@news" becomes "news", "@@news" becomes "@news", and "news"
    // stays as it is.
    if (key.startsWith(kLookupKeyPrefix))
        key.remove(0, 1);
    return key;
}

// The control kinds whose effect on the conversation list is the one the chat, group or
// channel manager applied: deletions, removals of posts and the group notices.
bool appliesAsManagersTookIt(const Message &msg)
{
    using namespace MessageMinorType;
    // The last test takes in the whole numeric range from GroupLeave to GroupCreated. A new minor
    // type numbered inside it would reach the conversation list only through what a manager
    // returns from processControlMessage, so the numbering matters here.
    const int minor = msg.minorType();
    return minor == MessageDeleted || minor == ChannelBulkMessageRemoved
        || (minor >= GroupLeave && minor <= GroupCreated);
}

} // namespace

// Only the preferences and the storage folders are prepared here. The managers are created by
// startLoading, which is why methods that can be called earlier, such as salamVariables and
// errorHandler, test m_xmppManager for null.
Manager::Manager(QObject *parent)
    : AbstractManager(parent)
{
    loadMainSettings();
    FileNamingPattern::createStorageFolders();
}

// The table is built at the first call and then kept for the process. A forwarded command gets an
// owner and a null handler, one answered here gets Self and its handler, so route() can call the
// handler of a Self entry without a test. If a command were listed twice, the later entry would
// replace the earlier one.
const QHash<int, Manager::Route> &Manager::routes()
{
    using O = CommandOwner;
    static const QHash<int, Route> table = [] {
        QHash<int, Route> t;
        const auto forward = [&t](O owner, std::initializer_list<int> values) {
            for (int value : values)
                t.insert(value, {owner, nullptr});
        };
        forward(O::Contacts, {CMD_GetMyProfile, CMD_UserProfile, CMD_SetProfile, CMD_SetKelvaniId,
                              CMD_GetKelvaniId, CMD_AddContact, CMD_EditContact, CMD_DeleteContact,
                              CMD_GetContacts, CMD_GetMembersInfo, CMD_DeactivateUser, CMD_UserOpenProfile,
                              CMD_GetSelectableContacts});
        forward(O::Chats, {CMD_OpenUserChat, CMD_ActiveSessions, CMD_DeactivateSession});
        forward(O::Channels, {CMD_ChannelCreate, CMD_ChannelData, CMD_ChannelJoin, CMD_ChannelLeave,
                              CMD_ChannelGetMessages, CMD_ChannelAddMember, CMD_ChannelRemoveMember,
                              CMD_ChannelChangeMemberRole, CMD_ChannelMessageCondition,
                              CMD_CheckChannelIdAvailability, CMD_ChannelGetMembers, CMD_ChannelDelete,
                              CMD_ChannelEdit, CMD_DeleteChannelMessage, CMD_ChannelPreview,
                              CMD_ChannelPreviewMessages, CMD_ChannelOpenProfile});
        forward(O::Conversations, {CMD_StartMessaging, CMD_PinConversation, CMD_MuteConversation,
                                   CMD_ConversationFilter, CMD_NotificationClicked, CMD_ViewBot,
                                   CMD_DraftMessage});
        forward(O::Groups, {CMD_GroupGetData, CMD_GroupMembersInfo, CMD_GroupOpenProfile, CMD_GroupClearHistory});
        forward(O::Stickers, {CMD_StickerPackageInfo, CMD_StickerPackageDownload, CMD_StickerCancelDownload,
                              CMD_StickerUninstall, CMD_InstalledStickers, CMD_StickerBanners,
                              CMD_StickerPackages});
        forward(O::Bots, {CMD_BotStart, CMD_BotKeyPressed, CMD_BotOpenProfile, CMD_BotStop});
        forward(O::Landing, {CMD_GetLanding, CMD_GetCategoryItems});

        const struct {
            int command;
            Handler handler;
        } own[] = {
            {CMD_BlockUser, &Manager::respondBlockUser},
            {CMD_GetContact, &Manager::respondGetContact},
            {CMD_ReSyncContacts, &Manager::respondReSync},
            {CMD_LastSeen, &Manager::respondLastSeen},
            {CMD_PostPoll, &Manager::respondPostPoll},
            {CMD_SendMessage, &Manager::respondSendMessage},
            {CMD_SendSeen, &Manager::respondSendSeen},
            {CMD_ChatGetMessages, &Manager::respondChatGetMessages},
            {CMD_RemoveSimpleChat, &Manager::respondRemoveSimpleChat},
            {CMD_SetFilePath, &Manager::respondSetFilePath},
            {CMD_EditMessage, &Manager::respondEditMessage},
            {CMD_DeleteMessage, &Manager::respondMessageDeleted},
            {CMD_Composing, &Manager::respondComposing},
            {CMD_PausedComposing, &Manager::respondPausedComposing},
            {CMD_GroupCreate, &Manager::respondGroupCreate},
            {CMD_GroupDeleteHistory, &Manager::respondGroupDeleteHistory},
            {CMD_GroupLeave, &Manager::respondGroupLeave},
            {CMD_GroupAddMember, &Manager::respondGroupAddMember},
            {CMD_GroupAddAdmin, &Manager::respondGroupAddAdmin},
            {CMD_GroupChangeRole, &Manager::respondGroupChangeRole},
            {CMD_GroupEdit, &Manager::respondGroupEdit},
            {CMD_GroupRemoveMember, &Manager::respondGroupRemoveMember},
            {CMD_GroupJoin, &Manager::respondGroupJoin},
            {CMD_GetMessages, &Manager::respondGetMessages},
            {CMD_Getsetting, &Manager::respondGetSettingCommand},
            {CMD_GetLikesViews, &Manager::respondGetLikesViews},
            {CMD_StoreViews, &Manager::respondStoreViews},
            {CMD_LikeStatusChange, &Manager::respondLikeStatusChange},
            {CMD_SaveSetting, &Manager::respondSaveSetting},
            {CMD_Lookup, &Manager::respondLookup},
            {CMD_LookupForPreview, &Manager::respondLookupForPreview},
            {CMD_Logout, &Manager::respondLogout},
            {CMD_ForwardInfo, &Manager::respondForwardInfo},
            {CMD_SetDraftMessage, &Manager::respondSetDraftMessage},
            {CMD_ShowMarket, &Manager::respondShowMarket},
        };
        for (const auto &entry : own)
            t.insert(entry.command, {O::Self, entry.handler});
        return t;
    }();
    return table;
}

Manager::CommandOwner Manager::ownerOf(int command)
{
    // value() returns a default Route for a command that is not listed and, unlike operator[],
    // adds nothing to the shared table.
    return routes().value(command).owner;
}

QXmppClient::State Manager::chatClientState() const
{
    // Before startLoading there is no messaging manager, and the client counts as disconnected.
    return m_xmppManager ? m_xmppManager->clientState() : QXmppClient::DisconnectedState;
}

void Manager::startLoading()
{
    // The contact manager is the first one created, so its pointer shows that loading has begun. A
    // second pass would create each manager again and double the links of the process-wide ones.
    if (m_contactManager) {
        KLOG(Logger::Debug, QStringLiteral("already loading"));
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("#START"));
    createManagers();
    // Conversation data held in the chat manager's database is handed over before the links are
    // made and before any manager starts to load. An empty map means that there is nothing to
    // import.
    const QMap<QString, QString> conversationData = m_chatManager->getConversationDBData();
    if (!conversationData.isEmpty())
        m_conversationManager->importConversationData(conversationData);
    setupConnections();
    // Only the first manager is started here; each later one is started by the loadingFinished of
    // the one before it. This has to follow setupConnections, because a manager may report ready
    // before its startLoading returns, and an unlinked signal would be lost.
    m_contactManager->startLoading();
}

// Each manager made here is given this object as its parent. The sticker and poll managers and the
// file store are process-wide instances and are reached through instance() instead, so they may be
// there before and after this object.
void Manager::createManagers()
{
    m_contactManager = new ContactManager(this);
    m_chatManager = new ChatManager(this);
    m_xmppManager = new XMPPManager(this);
    m_groupManager = new GroupManager(this);
    m_channelManager = new ChannelManager(this);
    m_viewManager = new ViewManager(this);
    m_likeManager = new LikeManager(this);
    m_conversationManager = new ConversationManager(this);
    m_botManager = new BotManager(this);
    m_landingManager = new LandingManager(this);
}

// Requests and answers climb from the manager through the first two links; outcomes and replies go
// down to it through the last two. The links are not made unique, so this must run once for each
// manager: a second run would deliver each reply to it twice.
void Manager::connectStandardLinks(AbstractManager *manager)
{
    connect(manager, &AbstractManager::start, this, &AbstractManager::start);
    connect(manager, &CommandReceiver::commandResponse, this, &CommandReceiver::commandResponse);
    connect(this, &Manager::apiResult, manager, &AbstractManager::result);
    connect(this, &Manager::replyReceived, manager, &AbstractManager::processReply);
}

void Manager::setupConnections()
{
    const QList<AbstractManager *> standard{
            m_contactManager, m_xmppManager, m_channelManager, m_groupManager,
            m_chatManager, m_conversationManager, m_viewManager, m_likeManager,
            m_landingManager, StickerManager::instance(), m_botManager};
    for (AbstractManager *manager : standard)
        connectStandardLinks(manager);
    // The core object hands the web API's outcomes and replies to the poll manager itself;
    // were they relayed from here as well, each answer would reach it twice and end the
    // next waiting request. Only its requests go through this manager.
    connect(PollManager::instance(), &AbstractManager::start, this, &AbstractManager::start);
    connect(m_channelManager, &ChannelManager::sendXmppMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    // The post of a poll the server has just created goes where a typed post goes.
    connect(m_channelManager, &ChannelManager::messageAdded, this, &Manager::channelPostSent);
    connect(m_channelManager, &ChannelManager::channelMessageConditionChanged, this,
            &Manager::channelMessageConditionChanged);

    // Queued, so that each manager loads in its own turn of the event loop, after the
    // previous one's startLoading has returned.
    const QList<AbstractManager *> chain{
            m_contactManager, m_chatManager, m_xmppManager, m_groupManager, m_channelManager,
            m_viewManager, m_likeManager, m_conversationManager, m_botManager};
    // Each manager is linked to its successor. With the nine listed, i runs from 0 to 7 and makes
    // eight links, the first from contacts to chats and the last from conversations to bots.
    for (int i = 0; i + 1 < chain.size(); ++i)
        connect(chain.at(i), &AbstractManager::loadingFinished, chain.at(i + 1), &AbstractManager::startLoading,
                Qt::QueuedConnection);
    // The bot manager is last in the chain, so its end is the end of loading. The relayed signal
    // is linked before loadingFinishedSLOT and Qt calls slots in the order of their connection, so
    // direct listeners of this object's loadingFinished have run before held commands are routed.
    connect(m_botManager, &AbstractManager::loadingFinished, this, &AbstractManager::loadingFinished);
    connect(m_botManager, &AbstractManager::loadingFinished, this, &Manager::loadingFinishedSLOT);

    connect(m_xmppManager, &XMPPManager::chatServerStateChanged, this, &Manager::chatServerStateChanged);
    connectMessageTraffic();
    connectConversationList();
    connectGroups();
    connectBlockListAndLastSeen();

    connect(m_chatManager, &ChatManager::recipientAdded, m_contactManager, &ContactManager::recipientAdded);
    connect(m_chatManager, &ChatManager::openProfile, m_contactManager, &ContactManager::openUserProfile);
    connect(m_viewManager, &ViewManager::viewGetResults, this, &Manager::viewGetResults);

    // A file sent in a message is recorded under its new URL, on the file store's thread.
    connect(UploadManager::instance(), &UploadManager::addUploadedFileToFileDB,
            FileManager::instance(), &FileManager::addUploadedFileToFileDB);
}

void Manager::connectMessageTraffic()
{
    // Whom the messaging client lets learn that the user is online (receipts, answers to
    // requests): the people the user talks with.
    m_xmppManager->chatClient().setCorrespondentCheck([this](const QString &userId) {
        return m_contactManager->isContact(userId) || m_chatManager->userWroteIn(userId)
            || m_groupManager->isMemberOfAnyGroup(userId) || m_botManager->isListed(userId);
    });
    connect(m_chatManager, &ChatManager::sendMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    connect(m_conversationManager, &ConversationManager::sendMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    connect(m_xmppManager, &XMPPManager::incommingMessage, this, &Manager::incommingMessage);
    connect(m_groupManager, &GroupManager::roomRecordReleased, this, &Manager::incommingMessage);
    connect(m_xmppManager, &XMPPManager::messageSent, this, &Manager::messageSent);
    connect(m_xmppManager, &XMPPManager::messageSendFailed, this, &Manager::messageSendFailed);
    connect(m_xmppManager, &XMPPManager::keptMessageToStore, this, &Manager::storeKeptMessage);
    connect(m_xmppManager, &XMPPManager::composingStateChanged, this, &Manager::chatComposingStateChanged);
    // Slots run in the order they are linked, so after a connection the channels are told first,
    // then the chats, the conversation list, the bots and at last the groups, whose link is made
    // in connectGroups.
    connect(m_xmppManager, &XMPPManager::xmppChatClientConnected, m_channelManager, &ChannelManager::xmppChatClientConnected);
    connect(m_xmppManager, &XMPPManager::xmppChatClientConnected, m_chatManager, &ChatManager::xmppChatClientConnected);
    connect(m_xmppManager, &XMPPManager::xmppChatClientConnected, m_conversationManager,
            &ConversationManager::xmppChatClientConnected);
    connect(m_botManager, &BotManager::sendMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    connect(m_xmppManager, &XMPPManager::xmppChatClientConnected, m_botManager, &BotManager::xmppChatClientConnected);
}

// Gives the conversation list two lookup functions, so that it can read the message stores without
// knowing their managers. Both ask the one-to-one chat first, and an existing chat's answer is
// final even when it is empty; then the group and the channel are tried. An id that none of them
// knows yields an empty Message.
ConversationHistory Manager::conversationHistory() const
{
    // A conversation's history is its chat's, its group's or its channel's.
    ConversationHistory history;
    history.newestShown = [this](const QString &id) {
        if (Chat *chat = m_chatManager->chat(id))
            return chat->newestShownMessage();
        for (ChatOwner *owner : {m_groupManager->historyOf(id), m_channelManager->historyOf(id)}) {
            // The first owner that exists ends the search, also when it has no message to show.
            if (owner)
                return owner->newestShownMessage();
        }
        return Message();
    };
    history.stored = [this](const QString &id, const QString &messageId) {
        Message message;
        if (Chat *chat = m_chatManager->chat(id)) {
            chat->getMessage(messageId, message);
            return message;
        }
        for (ChatOwner *owner : {m_groupManager->historyOf(id), m_channelManager->historyOf(id)}) {
            // Here existing is not enough: an owner that lacks the message lets the next one be
            // tried.
            if (owner && owner->findMessage(messageId, &message))
                return message;
        }
        return Message();
    };
    return history;
}

void Manager::connectConversationList()
{
    ConversationManager *list = m_conversationManager;
    // The list gets its lookups before its signals are linked, so no slot linked below can run
    // without them.
    list->setHistory(conversationHistory());
    connect(m_channelManager, &ChannelManager::userListChannelInfosReady, list, &ConversationManager::userListChannelInfosReady);
    connect(m_channelManager, &ChannelManager::openChannelProfile, list, &ConversationManager::openChannelProfile);
    connect(m_channelManager, &ChannelManager::receivedArchiveMessages, list, &ConversationManager::receivedArchiveMessages);
    connect(m_channelManager, &ChannelManager::notification, list, &ConversationManager::notification);
    connect(m_channelManager, &ChannelManager::channelAdded, list, &ConversationManager::channelAdded);
    connect(m_channelManager, &ChannelManager::channelJoined, list, &ConversationManager::channelJoined);
    connect(m_channelManager, &ChannelManager::channelRemoved, list, &ConversationManager::removeConversation);
    connect(m_channelManager, &ChannelManager::channelData, list, &ConversationManager::channelData);
    connect(m_channelManager, &ChannelManager::selectConversation, list, &ConversationManager::selectConversation);
    connect(m_channelManager, &ChannelManager::removedChannelMessage, list, &ConversationManager::removedChannelMessages);
    connect(m_channelManager, &ChannelManager::postEdited, list, &ConversationManager::processEditedPost);

    connect(m_botManager, &BotManager::botAdded, list, &ConversationManager::botAdded);
    connect(m_botManager, &BotManager::botUpdated, list, &ConversationManager::botData);
    connect(m_botManager, &BotManager::resetUnreadCount, list, &ConversationManager::resetUnreadCount);
    connect(m_botManager, &BotManager::botStarted, list, &ConversationManager::botStarted);
    connect(m_botManager, &BotManager::notification, list, &ConversationManager::notification);
    connect(m_botManager, &BotManager::receivedArchiveMessages, list, &ConversationManager::receivedArchiveMessages);
    connect(list, &ConversationManager::conversationListInitialBotChats, m_botManager,
            &BotManager::conversationListInitialBotChats);

    connect(m_contactManager, &ContactManager::allContactsData, list, &ConversationManager::allContactsData);
    connect(m_contactManager, &ContactManager::contactAdded, list, &ConversationManager::contactAdded);
    // An update is sent to the same slot as an addition, so contactAdded also has to deal with
    // contacts that are already in the list.
    connect(m_contactManager, &ContactManager::contactUpdated, list, &ConversationManager::contactAdded);
    connect(m_contactManager, &ContactManager::openProfileResponse, list, &ConversationManager::openProfileResponse);
    connect(m_contactManager, &ContactManager::notification, list, &ConversationManager::notification);
    connect(m_contactManager, &ContactManager::simpleChatAdded, list, &ConversationManager::simpleChatAdded);
    connect(m_contactManager, &ContactManager::simpleChatContactData, list, &ConversationManager::simpleChatContactData);

    connect(m_chatManager, &ChatManager::receivedArchiveMessages, list, &ConversationManager::receivedArchiveMessages);
    connect(m_chatManager, &ChatManager::resetUnreadCount, list, &ConversationManager::resetUnreadCount);
    connect(m_chatManager, &ChatManager::selectConversation, list, &ConversationManager::selectConversation);

    connect(list, &ConversationManager::conversationListInitialUserChats, m_contactManager,
            &ContactManager::conversationListInitialUserChats);
    connect(list, &ConversationManager::conversationListInitialUserChats, m_chatManager,
            &ChatManager::conversationListInitialUserChats);
    // Seen states go to the channels here and to the groups in connectGroups, and clearMessages is
    // shared in the same way by chats and groups. Each receiver therefore also gets conversations
    // that are not its own.
    connect(list, &ConversationManager::setMessageSeenStates, m_channelManager, &ChannelManager::setMessageSeenStates);
    connect(list, &ConversationManager::conversationRemoved, m_chatManager, &ChatManager::conversationRemoved);
    connect(list, &ConversationManager::analyzeChatWindowReset, m_chatManager, &ChatManager::analyzeChatWindowReset);
    connect(list, &ConversationManager::analyzeChatWindowReset, m_channelManager, &ChannelManager::analyzeChatWindowReset);
    connect(list, &ConversationManager::clearMessages, m_chatManager, &ChatManager::clearMessages);
}

void Manager::connectGroups()
{
    GroupManager *groups = m_groupManager;
    ConversationManager *list = m_conversationManager;
    connect(groups, &GroupManager::notification, list, &ConversationManager::notification);
    connect(groups, &GroupManager::groupMembersInfoUpdate, m_contactManager, &ContactManager::groupMembersInfoUpdate);
    connect(groups, &GroupManager::groupRemoved, list, &ConversationManager::removeConversation);
    connect(groups, &GroupManager::groupCreated, this, &Manager::groupCreated);
    connect(groups, &GroupManager::sendXmppMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    connect(groups, &GroupManager::setXmppRooms, m_xmppManager, &XMPPManager::setXmppRooms);
    connect(groups, &GroupManager::setXmppRoom, m_xmppManager, &XMPPManager::setXmppRoom);
    connect(groups, &GroupManager::removeXmppRoom, m_xmppManager, &XMPPManager::removeXmppRoom);
    connect(groups, &GroupManager::userListGroupInfosReady, list, &ConversationManager::userListGroupInfosReady);
    connect(groups, &GroupManager::groupAdded, list, &ConversationManager::groupAdded);
    connect(groups, &GroupManager::groupAddedAndSelect, list, &ConversationManager::groupAddedAndSelect);
    connect(groups, &GroupManager::groupUpdated, list, &ConversationManager::groupData);
    connect(groups, &GroupManager::receivedArchiveMessages, list, &ConversationManager::receivedArchiveMessages);
    connect(groups, &GroupManager::sendGroupControlMessage, m_contactManager, &ContactManager::groupFillControlMessageBody);
    connect(groups, &GroupManager::selectConversation, list, &ConversationManager::selectConversation);
    connect(groups, &GroupManager::openGroupProfile, list, &ConversationManager::openGroupProfile);
    connect(groups, &GroupManager::setConversationUnreadCountTo1, list, &ConversationManager::setConversationUnreadCountTo1);
    connect(m_xmppManager, &XMPPManager::xmppChatClientConnected, groups, &GroupManager::xmppChatClientConnected);
    connect(list, &ConversationManager::setMessageSeenStates, groups, &GroupManager::setMessageSeenStates);
    connect(list, &ConversationManager::analyzeChatWindowReset, groups, &GroupManager::analyzeChatWindowReset);
    connect(list, &ConversationManager::clearMessages, groups, &GroupManager::clearMessages);
    const ContactManager *contacts = m_contactManager;
    // The function is asked while notices are written, not now, and an empty string tells the
    // group manager to use its own wording. The pointer to the contact manager is kept in it, so
    // the function must not be called once that manager is deleted.
    groups->setKnownNameLookup([contacts](const QString &id) {
        Contact known;
        // The user is "you" in every notice, whatever his profile says.
        if (id == Globals::userName() || !contacts->findContact(id, &known))
            return QString();
        // A record without a name is shown by its id anyway, which the notice falls back to.
        const QString name = known.displayName();
        // For the id "42", a display name "42" gives an empty string, while "Alpha" is returned as
        // it is.
        return name == id ? QString() : name;
    });
}

void Manager::groupCreated(QString jid)
{
    emit commandResponse(CMD_GroupCreate, jid);
}

// Gathers the four kinds of conversation and hands them over in one call, so the list is built
// from all of them together. The chats are the chat manager's recipients, completed with their
// contact records; the other three kinds come whole from their own managers.
void Manager::initializeConversation()
{
    const QHash<QString, Contact> chats = m_contactManager->contactsForIds(m_chatManager->recipients());
    const QHash<QString, GroupInfo> groups = m_groupManager->conversationGroupInfos();
    const QHash<QString, ChannelInfo> channels = m_channelManager->conversationChannelInfos();
    const QHash<QString, BotData> bots = m_botManager->loadAllBots();
    KLOG(Logger::Debug, QStringLiteral("chats: %1 groups: %2 channels: %3 bots: %4")
                  .arg(chats.size())
                  .arg(groups.size())
                  .arg(channels.size())
                  .arg(bots.size()));
    m_conversationManager->initializeConversations(chats, groups, channels, bots);
    // Started after the list has been given its groups, since the group manager's later news is
    // linked to the slots of that list.
    m_groupManager->startUserList();
}

void Manager::connectBlockListAndLastSeen()
{
    connect(m_xmppManager, &XMPPManager::userBlocked, this, &Manager::userBlocked);
    connect(m_xmppManager, &XMPPManager::receivedBlockList, m_contactManager, &ContactManager::receivedBlockList);
    connect(m_contactManager, &ContactManager::sendXMPPMessage, m_xmppManager, &XMPPManager::sendMessageSLOT);
    connect(&m_xmppManager->chatClient(), &KelvaniXMPPClient::lastSeen, this, &Manager::lastSeen);
    connect(m_xmppManager->chatClient().lastSeenExtension(), &LastSeenExtension::availabilityChanged, this,
            &Manager::availabilityChanged);
    const LastSeenExtension *presence = m_xmppManager->chatClient().lastSeenExtension();
    m_contactManager->setOnlineCheck([presence](const QString &id) {
        // Only Available counts as online. A state that is still Unknown is treated like
        // Unavailable here, while respondLastSeenOf keeps the two apart.
        return presence->availability(id) == LastSeenExtension::Availability::Available;
    });
}

void Manager::lastSeen(QString number, int seconds)
{
    // The signal tells how long ago the user was seen, and the answer needs a point in time: at
    // server time 1000 with 60 seconds, 940 is passed on.
    respondLastSeenOf(number, ServerTime::currentSecsSinceEpoch() - seconds);
}

// The flag is not used because respondLastSeenOf reads the current availability from the extension
// itself; both the answer to a request and a change of presence therefore report it in the same
// way.
void Manager::availabilityChanged(QString number, bool)
{
    // Online from now on, or last seen now.
    respondLastSeenOf(number, ServerTime::currentSecsSinceEpoch());
}

void Manager::respondLastSeenOf(const QString &number, qint64 secondsSinceEpoch)
{
    LastSeen seen;
    seen.setUserId(number);
    seen.setDateTime(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
    switch (m_xmppManager->chatClient().lastSeenExtension()->availability(number)) {
    case LastSeenExtension::Availability::Available:
        seen.setPresence(LastSeen::Presence::Online);
        break;
    case LastSeenExtension::Availability::Unavailable:
        seen.setPresence(LastSeen::Presence::Offline);
        break;
    // With an unknown availability the presence keeps the default of LastSeen, and the interface
    // has only the time to go by.
    case LastSeenExtension::Availability::Unknown:
        break;
    }
    emit commandResponse(CMD_LastSeen, QVariant::fromValue(seen));
}

void Manager::userBlocked()
{
    // The signal does not say whom it concerns, so the answer carries the contact that
    // respondBlockUser remembered last.
    emit commandResponse(CMD_BlockUser, QVariant::fromValue(m_blockContact));
}

void Manager::viewGetResults(LVReply reply)
{
    // The channel manager takes the counts before the interface is answered, so whatever the
    // interface asks it next is answered with them already processed.
    m_channelManager->viewGetResults(reply);
    emit commandResponse(CMD_GetLikesViews, QVariant::fromValue(reply));
}

void Manager::loadingFinishedSLOT()
{
    KLOG(Logger::Debug, QStringLiteral("#END %1").arg(ServerTime::currentMSecsSinceEpoch()));
    // Set before the held commands are routed: a command that arrives while they run goes straight
    // to its owner and is not appended to a list nobody would read again.
    m_loaded = true;
    // The web API is wired by now (the core object reacts to loadingFinished first), so
    // what the interface asked for during loading can go where it belongs.
    const QList<QPair<Command, QVariant>> held = std::move(m_heldCommands);
    // A moved-from list has no promised content, so it is emptied explicitly. The loop walks the
    // local list, in the order the commands arrived, and nothing a handler does can change it.
    m_heldCommands.clear();
    for (const auto &command : held)
        route(command.first, command.second);
    m_likeManager->webApiWired();
}

void Manager::onInitialize()
{
    // A call that comes too early is dropped and not held like a command, so the caller has to
    // wait for loadingFinished. The test uses m_loaded and not the pointers, because the managers
    // exist from the start of loading but have not read their data until its end.
    if (!m_loaded) {
        KLOG(Logger::Debug, QStringLiteral("not loaded yet, ignored"));
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("#START"));
    // startSalam is the second way in, taken when connecting with the credentials at hand returns
    // false.
    if (!m_xmppManager->connectToServerUsingCredentials())
        m_xmppManager->startSalam();
    m_contactManager->initUserProfile();
    m_groupManager->joinXmppRooms();
    // Every manager has loaded: texts an earlier run could only keep aside go into their
    // chats now.
    m_xmppManager->releaseKeptMessages();
    respondGetSetting();
    initializeConversation();
    m_contactManager->respondAllContacts();
    m_contactManager->requestInitialProfiles(m_chatManager->recipients());
    m_landingManager->onInitialize();
    // The state is sent once here without a change, so that the interface knows it even if the
    // client has not moved since the links were made.
    chatServerStateChanged(m_xmppManager->clientState());
    KLOG(Logger::Debug, QStringLiteral("#END"));
}

void Manager::salamVariables(QString authValue, QString encMethod)
{
    if (!m_xmppManager)
        return;
    m_xmppManager->setSalamAuthValue(authValue);
    m_xmppManager->setSalamEncMethod(encMethod);
}

void Manager::loadMainSettings()
{
    QJsonObject object;
    // Only a successful load touches the global settings; otherwise the values already there stay
    // in force and the log line below names whatever keys the object holds.
    if (SettingsStore::instance()->loadMainSettings(object))
        Globals::mainSettingsInstance()->fromDBJson(object);
    // The preferences hold the proxy's user and password: names only, never values.
    KLOG(Logger::Debug, QStringLiteral("keys: %1").arg(object.keys().join(QLatin1Char(','))));
}

void Manager::saveMainSettings()
{
    const MainSettings settings = Globals::mainSettings();
    SettingsStore::instance()->saveMainSettings(settings.toDBJson());
}

void Manager::processCommand(Command command, QVariant inputs)
{
    // Tested before the holding below, so that commands nobody handles take no place in the
    // limited list.
    if (ownerOf(command) == CommandOwner::Dropped)
        return;
    // Saving the preferences needs no manager: during the sign-in, before anything loads, the
    // chosen language and proxy are stored at once, so a run that ends there keeps them.
    if (!m_loaded && command != CMD_SaveSetting) {
        // The managers do not exist (or have not read their data) yet.
        if (m_heldCommands.size() >= kMaxHeldCommands) {
            KLOG(Logger::Debug, QStringLiteral("dropped before loading: %1").arg(int(command)));
            return;
        }
        m_heldCommands.append({command, inputs});
        return;
    }
    route(command, inputs);
}

// Returns the manager behind an owner, or null for Self and Dropped. The switch has no default
// branch, so a compiler that warns about unhandled enumerators points here when an owner is added.
CommandReceiver *Manager::ownerManager(CommandOwner owner) const
{
    switch (owner) {
    case CommandOwner::Contacts:
        return m_contactManager;
    case CommandOwner::Chats:
        return m_chatManager;
    case CommandOwner::Channels:
        return m_channelManager;
    case CommandOwner::Conversations:
        return m_conversationManager;
    case CommandOwner::Groups:
        return m_groupManager;
    case CommandOwner::Stickers:
        return StickerManager::instance();
    case CommandOwner::Bots:
        return m_botManager;
    case CommandOwner::Landing:
        return m_landingManager;
    case CommandOwner::Self:
    case CommandOwner::Dropped:
        break;
    }
    return nullptr;
}

void Manager::route(Command command, const QVariant &inputs)
{
    const Route route = routes().value(command);
    if (route.owner == CommandOwner::Self) {
        (this->*route.handler)(inputs);
        return;
    }
    // Without an owner the command ends here. The managers exist by this time: before loading has
    // ended only CMD_SaveSetting gets as far as route(), and that one belongs to Self.
    if (CommandReceiver *owner = ownerManager(route.owner))
        owner->processCommand(command, inputs);
}

void Manager::replyReport(ApiProcedure::Type procedure, QJsonObject reportObject)
{
    processReply(procedure, reportObject);
}

void Manager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    // Every manager sees the reply before the lookup is routed.
    emit replyReceived(procedure, managerInput);
    // Other procedures end with the broadcast, in which each manager picks out its own. A lookup
    // can concern several areas, so its reply is read here and given to the one that fits.
    if (procedure == ApiProcedure::Lookup)
        processLookup(managerInput);
}

void Manager::processLookup(const QJsonObject &reply)
{
    LookupResult result;
    if (!result.fromJson(reply)) {
        // The key names nothing the service knows: the user is told, instead of a click
        // that seems to do nothing.
        KLOG(Logger::Debug, QStringLiteral("can not parse result"));
        emit commandResponse(CMD_ToastMessage, QString::fromLatin1(kLookupFoundNothing));
        return;
    }
    KLOG(Logger::Debug, QStringLiteral("preview keys: %1 | key: %2")
                      .arg(m_previewLookupKeys.join(QLatin1Char(',')), result.key()));
    // A reply counts as a preview in two ways. The flag claims the next readable lookup reply
    // after a preview request, whatever key it carries, and the list recognises a later one by its
    // key.
    const bool preview = m_previewLookup || m_previewLookupKeys.contains(result.key());
    if (preview) {
        m_previewLookup = false;
        // One entry is removed for one answer. After two previews of "news" the first reply leaves
        // one "news" in the list, by which the second is still recognised.
        m_previewLookupKeys.removeOne(result.key());
    }
    // A normal lookup shows what was found; a preview opens it, and a kind that has nothing
    // to open (a group link, a market page) does nothing at all.
    using Handler = void (Manager::*)(const LookupResult &);
    static const struct {
        LookupResult::Type type;
        Handler normal;
        Handler preview;
    } kRoutes[] = {
            {LookupResult::GroupJoinLink, &Manager::showGroupLookup, nullptr},
            {LookupResult::ChannelData, &Manager::showChannelLookup, &Manager::openChannelPreview},
            {LookupResult::ChannelJoinLink, &Manager::showChannelLookup, &Manager::openChannelPreview},
            {LookupResult::UserData, &Manager::respondUserLookup, &Manager::respondUserLookup},
            {LookupResult::StickerPackageData, &Manager::showStickerLookup, &Manager::showStickerLookup},
            {LookupResult::BotData, &Manager::showBotLookup, &Manager::openBot},
            {LookupResult::LandingBrowse, &Manager::showLandingLookup, nullptr},
            {LookupResult::LandingCategoryBrowse, &Manager::showLandingLookup, nullptr},
    };
    // The first row with the result's type decides and ends the method. A null handler in the
    // chosen column means that nothing happens, and a type without a row passes through the loop
    // with no effect. A channel, for example, is shown for a normal lookup and opened for a
    // preview.
    for (const auto &route : kRoutes) {
        if (route.type != result.type())
            continue;
        if (const Handler handler = preview ? route.preview : route.normal)
            (this->*handler)(result);
        return;
    }
}

void Manager::showChannelLookup(const LookupResult &result)
{
    ChannelLookup channel;
    channel.fromJson(result.metaData());
    emit commandResponse(CMD_ChannelLookupResult, QVariant::fromValue(channel));
}

void Manager::openChannelPreview(const LookupResult &result)
{
    ChannelLookup channel;
    channel.fromJson(result.metaData());
    // The channel manager gets the command directly, as if the interface had sent it, without the
    // detour over processCommand and the route table.
    m_channelManager->processCommand(CMD_ChannelPreview, channel.id());
}

void Manager::showStickerLookup(const LookupResult &result)
{
    // The empty answer goes out first, so the interface learns that a sticker package was found
    // before the sticker manager begins to work on it.
    emit commandResponse(CMD_StickerLookupResult, QVariant());
    StickerManager::instance()->processStickerLookUp(result);
}

void Manager::showGroupLookup(const LookupResult &result)
{
    m_groupManager->processGroupLookup(result);
}

void Manager::showBotLookup(const LookupResult &result)
{
    m_botManager->processBotLookup(result);
}

void Manager::openBot(const LookupResult &result)
{
    BotData bot;
    if (!bot.fromJson(result.metaData())) {
        KLOG(Logger::Warning, QStringLiteral("unreadable bot of key ") + result.key());
        return;
    }
    bot.setKeyboard(BotManager::blankKeyKeyboard());
    // Opening goes through CMD_ViewBot, the same command the route table gives to the conversation
    // manager, so a bot found by a preview is opened like one chosen in the interface. The
    // keyboard is set before, because the bot is copied into the payload here.
    m_conversationManager->processCommand(CMD_ViewBot, QVariant::fromValue(bot));
}

void Manager::showLandingLookup(const LookupResult &result)
{
    m_landingManager->processLandingLookup(result);
}

void Manager::respondUserLookup(const LookupResult &result)
{
    UserLookup user;
    user.fromJson(result.metaData());
    QString number;
    // The number is filled in only when the user is a contact. Otherwise it is set to an empty
    // string, which also overwrites a number that the reply may have brought.
    const bool contact = m_contactManager->contactNumber(user.userID(), &number);
    user.setIsMyContact(contact);
    user.setNumber(contact ? number : QString());
    emit commandResponse(CMD_UserLookupResult, QVariant::fromValue(user));
}

void Manager::result(ApiProcedure::Type pro, int resultCode)
{
    // The interface hears of an error before the managers get the outcome. The broadcast below
    // also carries successes, for which errorHandler says nothing.
    errorHandler(resultCode);
    emit apiResult(pro, resultCode);
}

void Manager::replyRefused(ApiProcedure::Type pro)
{
    // A procedure without a notice text is refused without telling the user.
    const QString notice = ReplyBounds::refusalNotice(pro);
    if (!notice.isEmpty())
        emit commandResponse(CMD_ToastMessage, notice);
}

// Success ends at once. A deactivated user or a client that is too old first loses the chat
// connection, and the interface is told to log out or to ask for an update. CMD_ApiError follows
// in these two cases as well, so the interface gets two commands for them and one for other error
// codes.
void Manager::errorHandler(int code)
{
    if (code == ApiResultCode::Success)
        return;
    if (code == ApiResultCode::UserDeactivated || code == ApiResultCode::ClientTooOld) {
        if (m_xmppManager)
            m_xmppManager->stopChatConnection();
        if (code == ApiResultCode::UserDeactivated) {
            emit commandResponse(CMD_Logout, QVariant());
        } else {
            KLOG(Logger::Debug, QStringLiteral("ApiResult::InvalidClientVersion | %1").arg(code));
            emit commandResponse(CMD_ForceUpdate, true);
        }
    }
    emit commandResponse(CMD_ApiError, code);
}

// The state arrives as a QXmpp value that starts at 0, so disconnected is reported as 1,
// connecting as 2 and connected as 3. onInitialize also calls this directly.
void Manager::chatServerStateChanged(QXmppClient::State state)
{
    // The interface counts its connection states from 1.
    emit commandResponse(CMD_ChatServerStateChanged, int(state) + 1);
}

void Manager::respondReSyncContacts()
{
    m_contactManager->requestSyncGet();
}

void Manager::respondGetSetting()
{
    const UISetting setting(Globals::userName(), Globals::hashMethod(), Globals::token());
    // The poll manager is given the same record as the interface, and before it, so both work with
    // the same user and token.
    PollManager::instance()->setUISetting(setting);
    emit commandResponse(CMD_Getsetting, QVariant::fromValue(setting));
}

void Manager::knockStart()
{
    KLOG(Logger::Debug, QStringLiteral("#START"));
    emit commandResponse(CMD_KnockStart, QVariant());
    makeKnockChain();
    // The messaging manager is the timer's receiver, so the call is dropped if that manager is
    // deleted within the 200 ms. Starting it starts the whole chain, since each further manager
    // waits for the knockFinished of the one before.
    if (m_xmppManager)
        QTimer::singleShot(kKnockStartDelayMs, m_xmppManager, &AbstractManager::knockStart);
    KLOG(Logger::Debug, QStringLiteral("#END"));
}

void Manager::makeKnockChain()
{
    if (m_knockChainMade || !m_xmppManager)
        return;
    // The links stay for later resets, so they are made once. Made again, the last one, which is
    // not unique, would run knockFileStore twice at the end of one reset.
    m_knockChainMade = true;
    // The order of the reset. The base knockStart emits nothing, so each manager placed here must
    // override it and emit knockFinished, or the chain stops at it and the reset never reports its
    // end.
    const QList<AbstractManager *> chain{
            m_xmppManager, m_contactManager, m_chatManager, m_groupManager, m_channelManager, m_viewManager,
            m_likeManager, PollManager::instance(), StickerManager::instance()};
    // The process-wide managers at the end outlive this manager: a link between two of them
    // made by an earlier central manager must not be made twice.
    for (int i = 0; i + 1 < chain.size(); ++i)
        connect(chain.at(i), &AbstractManager::knockFinished, chain.at(i + 1), &AbstractManager::knockStart,
                Qt::UniqueConnection);
    connect(chain.last(), &AbstractManager::knockFinished, this, &Manager::knockFileStore);
}

void Manager::knockFileStore()
{
    // The store is shared by the process: one answer ends this chain, once (an answer queued
    // before the disconnection still arrives).
    FileManager *files = FileManager::instance();
    // The lambda has to cut the very connection it belongs to, but that handle exists only once
    // connect() has returned. It therefore lives in shared memory that the lambda holds and that
    // the assignment below fills in.
    auto answer = std::make_shared<QMetaObject::Connection>();
    auto answered = std::make_shared<bool>(false);
    *answer = connect(files, &FileManager::knockFinished, this, [this, answer, answered] {
        disconnect(*answer);
        // The first answer finds false, leaves true behind and goes on; a further one finds true
        // and returns, so knockFinished is emitted once for one reset.
        if (std::exchange(*answered, true))
            return;
        knockManagersFinished();
    });
    // Called after the listener is in place, so the answer cannot be missed. invokeMethod runs the
    // slot on the thread the file store lives on, and queues it when that is not the current one.
    QMetaObject::invokeMethod(files, &FileManager::knockStart);
}

void Manager::knockManagersFinished()
{
    KLOG(Logger::Debug, QStringLiteral("#START"));
    emit knockFinished();
    KLOG(Logger::Debug, QStringLiteral("#END"));
}

// Clears the stored data of the managers at logout. Those that startLoading has not created are
// null and are skipped, while the process-wide poll and sticker managers and the file store are
// cleared in either case.
void Manager::removeAllDbs()
{
    const QList<AbstractManager *> managers{
            m_chatManager, m_xmppManager, m_contactManager, m_groupManager, m_channelManager,
            m_viewManager, m_likeManager, m_conversationManager, PollManager::instance(),
            StickerManager::instance()};
    for (AbstractManager *manager : managers) {
        if (manager)
            manager->removeAllDbs();
    }
    // Directly, from this thread: the store serialises it with its own work.
    FileManager::instance()->removeAllDbs();
}

void Manager::respondBlockUser(const QVariant &inputs)
{
    const Contact contact = payload<Contact>(inputs);
    m_contactManager->setBlocked(contact.memberID(), contact.blocked());
    m_xmppManager->blockUser(contact.memberID(), contact.blocked());
    // Remembered because the later userBlocked signal names nobody, and the answer to the
    // interface needs the whole contact.
    m_blockContact = contact;
}

void Manager::respondGetContact(const QVariant &inputs)
{
    const QString id = payload<QString>(inputs);
    Contact contact;
    // A known contact is answered at once from memory. For an unknown one there is no answer here:
    // its profile is requested, and an empty id takes that way too if no contact has it.
    if (m_contactManager->findContact(id, &contact))
        emit commandResponse(CMD_GetContact, QVariant::fromValue(contact));
    else
        m_contactManager->requestProfile(id);
}

void Manager::respondReSync(const QVariant &)
{
    respondReSyncContacts();
    // The answer says that the synchronisation was asked for, not that it has ended; the contacts
    // follow with the web API's reply.
    emit commandResponse(CMD_ReSyncContacts, true);
}

void Manager::respondLastSeen(const QVariant &inputs)
{
    const QString id = payload<QString>(inputs);
    if (!id.isEmpty())
        m_xmppManager->requestLastSeen(id);
}

void Manager::respondPostPoll(const QVariant &inputs)
{
    m_channelManager->postPoll(payload<PollData>(inputs));
}

void Manager::respondSendMessage(const QVariant &inputs)
{
    const Message message = payload<Message>(inputs);
    // Message texts are private: the log names the message, never its content.
    KLOG(Logger::Debug, QStringLiteral("id: %1").arg(message.messageId()));
    // A message without a major or minor type is dropped before it is sent or stored. This also
    // catches a payload of another type if the empty record made from it has no type.
    if (message.majorType() == MessageMajorType::None || message.minorType() == 0)
        return;
    // Texts kept aside on a full disk go in first: this one is typed after them.
    m_xmppManager->releaseKeptMessages();
    // From here on each part is a message of its own: it is sent, stored and acknowledged
    // separately, so one part can fail while the others arrive.
    const QList<Message> parts = MessageBreaker::breakBigMessage(message);
    KLOG(Logger::Debug, QStringLiteral("parts: %1").arg(parts.size()));
    for (const Message &part : parts) {
        switch (part.majorType()) {
        case MessageMajorType::SimpleChat:
        case MessageMajorType::GroupChat:
        case MessageMajorType::Bot: {
            // sendMessage reports through this flag whether it queued the part, and
            // outgoingMessage turns it into the stored state. The message that comes back is
            // stored, not the part that went in, so that the store holds what was really handed to
            // the client.
            bool queued = false;
            const Message completed = m_xmppManager->sendMessage(part, &queued);
            outgoingMessage(completed, queued);
            break;
        }
        case MessageMajorType::ChannelChat:
            sendChannelPost(part);
            break;
        default:
            // Not sent, though shown when its kind is.
            outgoingMessage(part);
            break;
        }
    }
}

// Puts a message of the user into its store and into the conversation list, as NotSent when it was
// queued and as Failedsend when it was not. Chats, groups and bots return early because their
// managers answer the interface themselves; for the other kinds respondMessageAdded at the end
// does it. messageSent uses it too, for a message that its chat never stored.
void Manager::outgoingMessage(Message msg, bool queued)
{
    msg.setState(queued ? MessageState::NotSent : MessageState::Failedsend);
    // Its store answers with the stored pair; one it could not write (a full disk) is shown
    // from here.
    const quint64 failedBefore = StorageHealth::failedWritesOnThisThread();
    const auto shownUnlessStored = [&](bool stored) {
        if (!stored && StorageHealth::failedWritesOnThisThread() != failedBefore)
            showUnstoredMessage(msg);
    };
    switch (msg.majorType()) {
    case MessageMajorType::SimpleChat:
        shownUnlessStored(m_chatManager->addMessagePair(msg));
        m_conversationManager->processOutgoingMessage(msg);
        return;
    case MessageMajorType::GroupChat:
        shownUnlessStored(m_groupManager->processMessagePair(msg, false, true));
        m_conversationManager->processOutgoingMessage(msg);
        return;
    case MessageMajorType::ChannelChat:
    case MessageMajorType::ChannelChatReply:
        m_channelManager->addMessagePair(msg);
        break;
    case MessageMajorType::ControlMessage:
        // A control message that has no place in the chat ends here, before the conversation list
        // or the interface hears of it.
        if (!msg.isShownInChat())
            return;
        break;
    case MessageMajorType::Bot:
        // The bot manager answers with the message it stored.
        m_botManager->processMessage(msg);
        m_conversationManager->processOutgoingMessage(msg);
        return;
    default:
        break;
    }
    m_conversationManager->processOutgoingMessage(msg);
    respondMessageAdded(msg);
}

void Manager::showUnstoredMessage(const Message &msg)
{
    KLOG(Logger::Warning, QStringLiteral("not stored, shown from memory: ") + msg.messageId());
    // Kept aside, it goes into its chat, in the place it was typed, once the store takes
    // writes (at the next start too), as the full disk's notice promises: a failed one is
    // nowhere else, and a waiting one stored only at its acknowledgement would stand below
    // texts typed after it.
    if (msg.majorType() == MessageMajorType::SimpleChat || msg.majorType() == MessageMajorType::GroupChat)
        m_xmppManager->keepUnstoredMessage(msg);
    MessagePair pair;
    pair.setMessage(msg);
    emit commandResponse(CMD_MessagePairAdded, QVariant::fromValue(pair));
}

void Manager::storeKeptMessage(Message msg)
{
    switch (msg.majorType()) {
    case MessageMajorType::SimpleChat:
        // Its chat took it after all (a write that failed was not the record's): it keeps
        // that copy, and one place for it.
        if (m_chatManager->hasMessage(msg.from(), msg.messageId())) {
            // Only a failure is carried over to the stored copy. With another state the copy stays
            // as it is, since it may already be further on than the text kept aside.
            if (msg.state() == MessageState::Failedsend)
                m_chatManager->changeMessageState(msg.from(), msg.messageId(), MessageState::Failedsend);
            break;
        }
        m_chatManager->addMessagePair(msg);
        break;
    case MessageMajorType::GroupChat:
        // The same call and flags as in outgoingMessage, so a text kept aside is stored like one
        // that has just been typed.
        m_groupManager->processMessagePair(msg, false, true);
        break;
    default:
        break;
    }
}

void Manager::messageSent(Message msg)
{
    KLOG(Logger::Debug, QStringLiteral("id: %1").arg(msg.messageId()));
    // from() holds the conversation's id here, also for messages the user wrote, so it can be used
    // to find the chat, group, channel or bot.
    const QString chatId = msg.from();
    const QString id = msg.messageId();
    // Reports the new state to the interface twice, as a state change and then as the whole
    // message. It works on msg by reference, so the state it sets also reaches the conversation
    // list through processMessage at the end of the method.
    const auto shownAs = [&](int state) {
        respondMessageStateChange(chatId, id, state);
        msg.setState(state);
        respondMessageAdded(msg);
    };
    switch (msg.majorType()) {
    case MessageMajorType::SimpleChat:
        // A message the start queued again may come from a process that ended before its
        // chat stored it, or one whose place in the chat a full disk refused: the partner
        // has it now, so the user's chat shows it too.
        if (!m_chatManager->hasMessage(chatId, id))
            outgoingMessage(msg);
        m_chatManager->updateSendTime(msg);
        // The list holds the ids whose state has changed. When it is empty the interface is told
        // nothing, so an acknowledgement that changes nothing does not add the message again.
        if (!m_chatManager->changeMessageState(chatId, id, MessageState::Sent).isEmpty()) {
            // A note to oneself is read once the server has it: stored so, as it is shown.
            const bool toOneself = chatId == Globals::userName();
            if (toOneself)
                m_chatManager->changeMessageState(chatId, id, MessageState::Seen);
            shownAs(toOneself ? MessageState::Seen : MessageState::Sent);
        }
        break;
    case MessageMajorType::GroupChat:
        m_groupManager->messageSent(msg);
        // Group messages and channel posts are not shown as Sent in between: once their manager
        // reports the id as changed, they go directly to Seen.
        if (!m_groupManager->messagesSent(chatId, {id}).isEmpty())
            shownAs(MessageState::Seen);
        break;
    case MessageMajorType::ChannelChat:
    case MessageMajorType::ChannelChatReply:
        if (!m_channelManager->messagesSent(chatId, {id}).isEmpty())
            shownAs(MessageState::Seen);
        break;
    case MessageMajorType::ControlMessage:
        processSentControlMessages(msg);
        break;
    case MessageMajorType::Bot:
        // As in a one-to-one chat: the bot has it now, so the user's bot chat shows it too,
        // also when the process that queued it ended before storing it.
        if (msg.isShownInChat() && !m_botManager->hasMessage(chatId, id))
            outgoingMessage(msg);
        m_botManager->messageSent(msg);
        break;
    default:
        break;
    }
    // Every kind ends here, control messages included, so the list sees the message last, with the
    // state set above and after its store was updated.
    m_conversationManager->processMessage(msg);
}

void Manager::messageSendFailed(Message msg)
{
    KLOG(Logger::Debug, QStringLiteral("id: %1").arg(msg.messageId()));
    const QString chatId = msg.from();
    const QString id = msg.messageId();
    QStringList changed;
    switch (msg.majorType()) {
    case MessageMajorType::SimpleChat:
        changed = m_chatManager->changeMessageState(chatId, id, MessageState::Failedsend);
        break;
    case MessageMajorType::GroupChat:
        changed = m_groupManager->changeMessageState(chatId, id, MessageState::Failedsend);
        break;
    case MessageMajorType::Bot:
        // The bot manager deals with the failure by itself. The list of changed ids stays empty,
        // so the lines after the switch announce nothing for a bot.
        m_botManager->messageSendFailed(msg);
        break;
    default:
        break;
    }
    if (changed.isEmpty()) {
        // Still kept aside: it goes into its chat failed.
        if (m_xmppManager->isKept(id)) {
            msg.setState(MessageState::Failedsend);
            m_xmppManager->keepUnstoredMessage(msg);
        }
        return;
    }
    // Reached only when a chat or group has changed its stored copy. The interface gets the state
    // change first and then the message with that state, in the same order as in messageSent.
    respondMessageStateChange(chatId, id, MessageState::Failedsend);
    msg.setState(MessageState::Failedsend);
    respondMessageAdded(msg);
}

void Manager::incommingMessage(Message msg)
{
    KLOG(Logger::Debug, QStringLiteral("#START: %1 %2 %3")
                  .arg(msg.minorType())
                  .arg(msg.majorType())
                  .arg(msg.messageId()));
    // A room record from an occupant the group's member list does not hold waits for the
    // server's list, and comes back here when it allows it.
    if (m_groupManager->holdsForMemberList(msg))
        return;
    // An arrival that is not held back starts as Sent, whatever state it came with; the group
    // branch below can still raise it to Seen.
    msg.setState(MessageState::Sent);
    switch (msg.majorType()) {
    case MessageMajorType::SimpleChat:
        // The list, the notification and the chat window place it as the chat does.
        msg = m_chatManager->placedArrival(msg);
        m_chatManager->addMessagePair(msg);
        m_contactManager->sendNotification(msg);
        m_conversationManager->processMessage(msg);
        break;
    case MessageMajorType::GroupChat:
        // The user's own message, back from the room, has been read.
        if (msg.userId() == Globals::userName())
            msg.setState(MessageState::Seen);
        // The first flag is true for a message that arrived and false in the calls for outgoing
        // ones. The state has to be final here, since both the store and the conversation list
        // take msg as it now is.
        m_groupManager->processMessagePair(msg, true, true);
        m_conversationManager->processMessage(msg);
        break;
    case MessageMajorType::ChannelChat:
    case MessageMajorType::ChannelChatReply:
        // The list shows a post only when its channel took it from a sender who may post.
        if (m_channelManager->addReceivedPost(msg))
            m_conversationManager->processMessage(msg);
        break;
    case MessageMajorType::ControlMessage:
        processControlMsg(msg);
        break;
    case MessageMajorType::Bot:
        m_botManager->incommingMessage(msg);
        m_botManager->incommingMessageNotification(msg);
        m_conversationManager->processMessage(msg);
        break;
    default:
        // Direct channel messages never come over the chat connection.
        KLOG(Logger::Warning, QStringLiteral("dropped a message of major type %1: %2")
                                      .arg(msg.majorType())
                                      .arg(msg.messageId()));
        break;
    }
    KLOG(Logger::Debug, QStringLiteral("#END: ") + msg.messageId());
}

void Manager::processControlMsg(const Message &msg)
{
    KLOG(Logger::Debug, QStringLiteral("minor type: %1").arg(msg.minorType()));
    // The block list changed on another device: only the messaging client acts, by
    // reading the privacy list again.
    if (msg.minorType() == MessageMinorType::Privacy)
        return;
    m_contactManager->processControlMessage(msg);
    // Each of these three returns the part of the notice it has applied, or an empty message when
    // it took nothing. They run before the conversation list is touched, because for some kinds
    // the list may follow only what they accepted.
    const Message removedPosts = m_channelManager->processControlMessage(msg);
    const Message deletedInChat = m_chatManager->processControlMessage(msg);
    const Message takenByGroup = m_groupManager->processControlMessage(msg);
    // A deletion, a removal of posts or a group notice changes the conversation list
    // exactly as the chat's manager applied it: a notice that manager refused, or the ids it
    // did not take, never reach the list by a reading of the notice of its own.
    if (!appliesAsManagersTookIt(msg)) {
        m_conversationManager->processControlMessage(msg);
    } else {
        // If a group accepts a deletion while the channel and chat managers do not, the first two
        // results are empty and the list gets the group's message alone. When all three refuse,
        // the list stays unchanged.
        for (const Message &applied : {removedPosts, deletedInChat, takenByGroup}) {
            if (!applied.isEmpty())
                m_conversationManager->processControlMessage(applied);
        }
    }
    m_botManager->processControlMessage(msg);
}

// Applies the user's own edit once the server has it, because respondEditMessage only sends it.
// Other control messages are passed over; a deletion, for one, was already applied when
// respondMessageDeleted sent it.
void Manager::processSentControlMessages(const Message &msg)
{
    if (!msg.isControlMessage() || msg.minorType() != MessageMinorType::EditMessage)
        return;
    m_chatManager->processSentControlMessage(msg);
    m_groupManager->processSentControlMessage(msg);
    m_conversationManager->processControlMessage(msg);
}

void Manager::respondMessageStateChange(QString chatId, QString msgId, int state)
{
    emit commandResponse(CMD_MessageStateChanged, QVariant::fromValue(MessageStateChange(chatId, msgId, state)));
}

// The commands with which the interface reports the user's own typing are used in the other
// direction for the partner's, with the chat's id as payload in both cases.
void Manager::chatComposingStateChanged(QString chatId, bool composingState)
{
    emit commandResponse(composingState ? CMD_Composing : CMD_PausedComposing, chatId);
}

void Manager::sendChannelPost(Message post)
{
    // Posts go out through the web API; the stored copy carries the id they were sent with.
    const QString id = m_channelManager->sendMessage(post);
    // An empty id means that the post was not sent, so it is neither stored nor shown.
    if (id.isEmpty())
        return;
    post.setMessageId(id);
    channelPostSent(post);
}

// The common end for a typed post and for the post of a new poll. It needs the final message id in
// the post, and it leaves the state as it came, whereas outgoingMessage would set one.
void Manager::channelPostSent(const Message &post)
{
    m_channelManager->addMessagePair(post);
    m_conversationManager->processOutgoingMessage(post);
}

void Manager::respondMessageAdded(Message msg)
{
    emit commandResponse(CMD_MessageAdded, QVariant::fromValue(msg));
}

void Manager::channelMessageConditionChanged(ChannelMessageCondition cMC)
{
    emit commandResponse(CMD_ChannelMessageCondition, QVariant::fromValue(cMC));
}

void Manager::respondSendSeen(const QVariant &inputs)
{
    const QString id = payload<QString>(inputs);
    // The chat manager is asked first and the bot manager only if it declines, so the id is taken
    // once. An id that neither of them takes is left to the conversation manager.
    if (m_chatManager->respondSendSeen(id) || m_botManager->respondSendSeen(id))
        return;
    m_conversationManager->sendSelfSeenMessage(id);
}

void Manager::respondChatGetMessages(const QVariant &inputs)
{
    m_chatManager->respondGetChatMessages(payload<MessageRequest>(inputs));
}

void Manager::respondRemoveSimpleChat(const QVariant &inputs)
{
    m_chatManager->removeSimpleChat(payload<QString>(inputs));
    // The payload is sent back unchanged, so the interface knows which chat was removed.
    emit commandResponse(CMD_RemoveSimpleChat, inputs);
}

void Manager::respondSetFilePath(const QVariant &inputs)
{
    const Message message = payload<Message>(inputs);
    switch (message.majorType()) {
    case MessageMajorType::SimpleChat:
    // Direct channel messages are kept by the chat manager, so they share the branch of the
    // one-to-one chats. Both kinds of channel post go to the channel manager, and a message of
    // another type is ignored.
    case MessageMajorType::ChannelDirect:
        m_chatManager->setFilePath(message);
        break;
    case MessageMajorType::GroupChat:
        m_groupManager->setFilePath(message);
        break;
    case MessageMajorType::ChannelChat:
    case MessageMajorType::ChannelChatReply:
        m_channelManager->setFilePath(message);
        break;
    default:
        break;
    }
}

void Manager::respondEditMessage(const QVariant &inputs)
{
    const Message edit = payload<Message>(inputs);
    // A channel post is edited through its manager. Other edits are sent over the chat connection
    // and change nothing here yet: the stored text follows in processSentControlMessages, when the
    // server has the edit.
    if (edit.majorType() == MessageMajorType::ChannelChat)
        m_channelManager->respondChannelMessageEdit(edit);
    else
        m_xmppManager->sendMessage(edit);
}

void Manager::respondMessageDeleted(const QVariant &inputs)
{
    const Message message = payload<Message>(inputs);
    // The payload has to be the deletion notice itself and not the message to be deleted; anything
    // else is ignored, so that no ordinary text is sent from here.
    if (message.minorType() != MessageMinorType::MessageDeleted)
        return;
    // Shown deleted at once, before the server has it.
    processControlMsg(m_xmppManager->sendMessage(message));
}

void Manager::respondComposing(const QVariant &inputs)
{
    m_xmppManager->sendChatState(payload<QString>(inputs), QXmppMessage::Composing);
}

void Manager::respondPausedComposing(const QVariant &inputs)
{
    m_xmppManager->sendChatState(payload<QString>(inputs), QXmppMessage::Paused);
}

void Manager::respondGroupCreate(const QVariant &inputs)
{
    const GroupInfoMembers group = payload<GroupInfoMembers>(inputs);
    const GroupInfo info = group.groupInfo();
    m_groupManager->createGroup(info.groupName(), info.description(), info.groupAvatarURL(),
                                info.groupAvatarThumbnailURL(), group.memberList());
}

void Manager::respondGroupDeleteHistory(const QVariant &inputs)
{
    m_groupManager->removeHistory(payload<QString>(inputs));
}

void Manager::respondGroupLeave(const QVariant &inputs)
{
    m_groupManager->leaveGroup(payload<QString>(inputs));
}

void Manager::respondGroupAddMember(const QVariant &inputs)
{
    const GroupAddMemberPair pair = payload<GroupAddMemberPair>(inputs);
    m_groupManager->addMembers(pair.groupId(), pair.members());
}

void Manager::respondGroupAddAdmin(const QVariant &inputs)
{
    const GroupAddMemberPair pair = payload<GroupAddMemberPair>(inputs);
    m_groupManager->addAdmins(pair.groupId(), pair.members());
}

void Manager::respondGroupChangeRole(const QVariant &inputs)
{
    const GroupChangeRoleRequest request = payload<GroupChangeRoleRequest>(inputs);
    m_groupManager->changeMemberRole(request.groupId(), request.memberId(), request.role());
}

void Manager::respondGroupEdit(const QVariant &inputs)
{
    m_groupManager->editGroup(payload<GroupInfo>(inputs));
}

void Manager::respondGroupRemoveMember(const QVariant &inputs)
{
    // The record of a role change is used again because it holds both ids that are needed; its
    // role is not read.
    const GroupChangeRoleRequest request = payload<GroupChangeRoleRequest>(inputs);
    m_groupManager->removeMember(request.groupId(), request.memberId());
}

void Manager::respondGroupJoin(const QVariant &inputs)
{
    m_groupManager->joinGroup(payload<GroupLookup>(inputs));
}

void Manager::respondGetMessages(const QVariant &inputs)
{
    const MessageRequest request = payload<MessageRequest>(inputs);
    // Only groups and bots are served here. One-to-one chats and channels have their own commands,
    // CMD_ChatGetMessages and CMD_ChannelGetMessages, and a request of another type gets no
    // answer.
    if (request.type() == MessageMajorType::GroupChat)
        m_groupManager->requestMessages(request);
    else if (request.type() == MessageMajorType::Bot)
        m_botManager->requestArchive(request);
}

void Manager::respondGetSettingCommand(const QVariant &)
{
    respondGetSetting();
}

void Manager::respondGetLikesViews(const QVariant &inputs)
{
    // The flag is what sets the two view commands apart: false here for CMD_GetLikesViews, true in
    // respondStoreViews, with the same request record in both.
    m_viewManager->getViews(payload<LVRequest>(inputs), false);
}

void Manager::respondStoreViews(const QVariant &inputs)
{
    m_viewManager->getViews(payload<LVRequest>(inputs), true);
}

void Manager::respondLikeStatusChange(const QVariant &inputs)
{
    const LikePair like = payload<LikePair>(inputs);
    m_likeManager->addLikePair(like);
    // The like also adds a view request for its one message, built as a list with a single pair of
    // the message id and an empty string. The channel manager is told last, when the like itself
    // has been handed over.
    m_viewManager->addToMainStack(LVRequest(like.conversationId(), {{like.messageId(), QString()}}), true);
    m_channelManager->setLikeStatus(like);
}

void Manager::respondSaveSetting(const QVariant &)
{
    // The payload is not read: the preferences are taken from Globals, so the changed values must
    // be there before the command is sent. No manager is used, which lets processCommand pass this
    // command on before loading has ended.
    saveMainSettings();
}

void Manager::respondLookup(const QVariant &inputs)
{
    const QString key = lookupKey(payload<QString>(inputs));
    KLOG(Logger::Debug, QStringLiteral("key: %1").arg(key));
    emit start(ApiProcedure::Lookup, {{ApiKeys::Key, key}});
}

void Manager::respondLookupForPreview(const QVariant &inputs)
{
    const QString key = lookupKey(payload<QString>(inputs));
    KLOG(Logger::Debug, QStringLiteral("key: %1").arg(key));
    // Both marks are set before the request goes out, because processLookup tells a preview from a
    // normal lookup by them alone. The key is kept without its at sign, so "@news" waits as
    // "news", the form in which it is also sent.
    m_previewLookupKeys.append(key);
    m_previewLookup = true;
    emit start(ApiProcedure::Lookup, {{ApiKeys::Key, key}});
}

void Manager::respondLogout(const QVariant &)
{
    KLOG(Logger::Debug, QStringLiteral("logout"));
    // The link to the interface is cut first, so answers that managers give while their data is
    // removed no longer reach it. logOut is a signal of its own and is still delivered, after the
    // databases are gone.
    disconnect(this, &CommandReceiver::commandResponse, nullptr, nullptr);
    removeAllDbs();
    emit logOut();
}

void Manager::respondForwardInfo(const QVariant &inputs)
{
    const MessageForwardInfo info = payload<MessageForwardInfo>(inputs);
    // The origin of the forwarded message decides who is asked: a user, a channel or a bot. Other
    // origins, groups among them, get no answer.
    switch (info.forwardGroupType()) {
    case ConversationType::User:
        m_contactManager->requestForwardInfo(info);
        break;
    case ConversationType::Channel:
        m_channelManager->processForwardInfo(info);
        break;
    case ConversationType::Bot:
        m_botManager->respondGetForwardDetails(info);
        break;
    default:
        break;
    }
}

void Manager::respondSetDraftMessage(const QVariant &inputs)
{
    const DraftMessage draft = payload<DraftMessage>(inputs);
    // Only a draft that replies to a message needs work here, namely finding that message. The
    // draft as such has its own command, CMD_DraftMessage, which the conversation manager handles.
    if (draft.draftReplyMessageId().isEmpty())
        return;
    Message repliedTo;
    bool found = false;
    switch (draft.conversationType()) {
    case ConversationType::User:
        found = m_chatManager->draftReplyMessage(draft, &repliedTo);
        break;
    case ConversationType::Group:
        found = m_groupManager->setDraftMessage(draft, &repliedTo);
        break;
    case ConversationType::Channel:
        found = m_channelManager->setDraftMessage(draft, &repliedTo);
        break;
    default:
        break;
    }
    // A message that is not found gives no answer, so the interface is never sent an empty record
    // as the one replied to.
    if (found)
        emit commandResponse(CMD_SetDraftMessage, QVariant::fromValue(repliedTo));
}

void Manager::respondShowMarket(const QVariant &)
{
    // No manager takes part: the command goes back to the interface as a notice with an empty
    // payload.
    emit commandResponse(CMD_ShowMarket, QVariant());
}
