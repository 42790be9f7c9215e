/*
 * Routes conversation work between the rest of the core, the conversation store and the tab lists,
 * and keeps no conversation state of its own. Calls that change records go to the store or to one
 * of its controllers; calls that concern what is listed, opened or selected go to the tab
 * controller. Results come back as store signals, which connectStore() passes to the tabs, outward
 * through this manager's signals, or both. The methods mostly pass their arguments on unchanged
 * and report no result to the caller.
 */
#include "managers/conversations/ConversationManager.h"

#include "model/control/DraftMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationFilter.h"
#include "platform/Logger.h"
#include "runtime/ServerTime.h"

namespace {

// The payload as the record the command expects; another type becomes an empty record.
template <typename T>
T payload(const QVariant &inputs)
{
    return qvariant_cast<T>(inputs);
}

} // namespace

ConversationManager::ConversationManager(QObject *parent)
    : AbstractManager(parent)
{
    // Both members are already built when this body runs, so a signal they emitted in their own
    // constructors would not be relayed.
    connectStore();
}

void ConversationManager::connectStore()
{
    // Changes flow from the store to the tabs, never back through these connections. The tabs'
    // only connection out of here is commandResponse, which shares the manager's own signal with
    // the store's answers.
    ConversationDataHandler *store = &m_dataHandler;
    ConversationTabController *tabs = &m_tabController;
    connect(store, &ConversationDataHandler::start, this, &AbstractManager::start);
    connect(store, &CommandReceiver::commandResponse, this, &CommandReceiver::commandResponse);
    connect(store, &ConversationDataHandler::analyzeChatWindowReset, this, &ConversationManager::analyzeChatWindowReset);
    connect(store, &ConversationDataHandler::cwdInitialList, tabs, &ConversationTabController::cwdIntialList);
    connect(store, &ConversationDataHandler::cwdUpdateList, tabs, &ConversationTabController::cwdUpdateList);
    connect(store, &ConversationDataHandler::conversationListInitialUserChats, this,
            &ConversationManager::conversationListInitialUserChats);
    connect(store, &ConversationDataHandler::conversationListInitialBotChats, this,
            &ConversationManager::conversationListInitialBotChats);
    connect(store, &ConversationDataHandler::conversationAdded, this, &ConversationManager::conversationAdded);
    connect(store, &ConversationDataHandler::conversationUpdated, this, &ConversationManager::conversationUpdated);
    // conversationRemoved is connected twice, here and to the tabs further down. Qt calls directly
    // connected slots in the order of connection, so outside listeners hear of the removal before
    // the tab lists do; swapping the two lines swaps that order.
    connect(store, &ConversationDataHandler::conversationRemoved, this, &ConversationManager::conversationRemoved);
    connect(store, &ConversationDataHandler::chatWidgetDataAdded, tabs, &ConversationTabController::chatWidgetDataAdded);
    connect(store, &ConversationDataHandler::chatWidgetDataAddedAndSelected, tabs,
            &ConversationTabController::chatWidgetDataAddedAndSelected);
    connect(store, &ConversationDataHandler::conversationRemoved, tabs, &ConversationTabController::conversationRemoved);
    connect(store, &ConversationDataHandler::pinStatusChanged, tabs, &ConversationTabController::pinStatusChanged);
    connect(store, &ConversationDataHandler::muteStatusChanged, tabs, &ConversationTabController::muteStatusChanged);
    connect(store, &ConversationDataHandler::lastMessageChanged, tabs, &ConversationTabController::lastMessageChanged);
    connect(store, &ConversationDataHandler::lastMessageChangedByUser, tabs,
            &ConversationTabController::lastMessageChangedByUser);
    connect(store, &ConversationDataHandler::lastMessageDeleted, tabs, &ConversationTabController::lastMessageDeleted);
    connect(store, &ConversationDataHandler::unreadCountChanged, tabs, &ConversationTabController::unreadCountChanged);
    connect(store, &ConversationDataHandler::setMessageSeenStates, this, &ConversationManager::setMessageSeenStates);
    connect(store, &ConversationDataHandler::draftChanged, tabs, &ConversationTabController::draftChanged);
    connect(store, &ConversationDataHandler::sendMessage, this, &ConversationManager::sendMessage);
    connect(store, &ConversationDataHandler::clearMessages, this, &ConversationManager::clearMessages);
    connect(tabs, &ConversationTabController::commandResponse, this, &CommandReceiver::commandResponse);
}

// ---- Entry points of the central manager ----

void ConversationManager::importConversationData(const QMap<QString, QString> &data)
{
    // The database takes a hash while the caller hands over an ordered map, so the entries are
    // copied across with keys and values unchanged.
    QHash<QString, QString> values;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it)
        values.insert(it.key(), it.value());
    // The records go down in a single call. A failure is only logged: the caller gets no answer
    // and cannot tell which records are missing.
    if (!m_dataHandler.dataBase()->putStrings(values))
        KLOG(Logger::Warning, QStringLiteral("not all records were written"));
}

void ConversationManager::initializeConversations(const QHash<QString, Contact> &contacts,
                                                  const QHash<QString, GroupInfo> &groups,
                                                  const QHash<QString, ChannelInfo> &channels,
                                                  const QHash<QString, BotData> &bots)
{
    m_dataHandler.initializeConversations(contacts, groups, channels, bots);
}

void ConversationManager::processMessage(const Message &msg)
{
    KLOG(Logger::Debug, msg.messageId());
    // Compared with processOutgoingMessage(), this is the path for messages the server already
    // knows; the two reach different methods of the same controller and are not interchangeable.
    m_dataHandler.messageController()->updateLastMessage(msg);
}

void ConversationManager::processOutgoingMessage(const Message &msg)
{
    KLOG(Logger::Debug, QStringLiteral("%1 %2")
                  .arg(msg.messageId(), msg.isMine() ? QStringLiteral("true") : QStringLiteral("false")));
    m_dataHandler.messageController()->processOutgoingMessage(msg);
}

void ConversationManager::setHistory(const ConversationHistory &history)
{
    m_dataHandler.messageController()->setHistory(history);
}

void ConversationManager::processEditedPost(const Message &post)
{
    m_dataHandler.messageController()->processEditedPost(post);
}

void ConversationManager::processControlMessage(const Message &msg)
{
    // Any other message is dropped without a log line, so a caller may pass mixed traffic here.
    if (msg.isControlMessage())
        m_dataHandler.processControlMessage(msg);
}

// ---- The manager protocol ----

void ConversationManager::processCommand(Command command, QVariant inputs)
{
    // Each case fixes the record type its command must carry. A payload of another type is not
    // rejected here: the controller receives a default-built record and has to cope with it. Pin,
    // mute and draft changes go to the store's controllers, while starting a chat, filtering and
    // viewing a bot go straight to the tabs.
    switch (command) {
    case CMD_StartMessaging:
        m_tabController.startMessaging(payload<Contact>(inputs));
        break;
    case CMD_PinConversation:
        m_dataHandler.pinController()->setPinStatusByUser(payload<UpdateConvPinStatusMessage>(inputs));
        break;
    case CMD_MuteConversation:
        m_dataHandler.muteController()->setMuteStatusByUser(payload<ConversationMuteStatusUpdate>(inputs));
        break;
    case CMD_ConversationFilter:
        m_tabController.filterConversations(payload<ConversationFilter>(inputs));
        break;
    case CMD_NotificationClicked:
        // The payload is the bare conversation id, not a record. A value that cannot be turned
        // into text gives an empty id, which is passed on all the same.
        selectConversation(inputs.toString());
        break;
    case CMD_ViewBot:
        m_tabController.viewBot(payload<BotData>(inputs));
        break;
    case CMD_DraftMessage:
        m_dataHandler.draftController()->setDraftByUser(payload<DraftMessage>(inputs));
        break;
    // Commands meant for others end here silently, without a commandResponse from this method.
    default:
        break;
    }
}

void ConversationManager::removeAllDbs()
{
    m_dataHandler.removeDataBase();
}

void ConversationManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    // Replies are not examined here; the store tells the procedures apart itself.
    m_dataHandler.processReply(procedure, managerInput);
}

// ---- Relays ----

void ConversationManager::allContactsData(QHash<QString, Contact> contacts)
{
    m_dataHandler.setAllContactsData(contacts);
}

void ConversationManager::openProfileResponse(Contact contact)
{
    m_dataHandler.openProfileResponse(contact);
}

void ConversationManager::contactAdded(Contact contact)
{
    m_dataHandler.contactAdded(contact);
}

void ConversationManager::channelAdded(ChannelInfo info)
{
    // Adds the channel without opening it; channelJoined() is the variant that also selects it.
    m_dataHandler.addConversation(info);
}

void ConversationManager::channelJoined(ChannelInfo info)
{
    KLOG(Logger::Debug, info.channelID());
    // The user just followed or created it: it opens, in place of the preview or the form.
    m_dataHandler.addConversationAndSelect(info);
}

void ConversationManager::groupAdded(GroupInfo info)
{
    m_dataHandler.addConversation(info);
}

void ConversationManager::groupAddedAndSelect(GroupInfo info)
{
    // Differs from groupAdded() only in that the new conversation is also selected.
    m_dataHandler.addConversationAndSelect(info);
}

void ConversationManager::simpleChatAdded(Contact contact, Message msg)
{
    // The one-to-one variant carries a message along with the contact, unlike the group, channel
    // and bot variants, which pass only their record.
    m_dataHandler.addConversation(contact, msg);
}

void ConversationManager::botAdded(BotData data)
{
    m_dataHandler.addConversation(data);
}

void ConversationManager::removeConversation(QString id)
{
    m_dataHandler.removeConversation(id);
}

void ConversationManager::simpleChatContactData(Contact contact)
{
    // This and the next three slots hand data to the tab controller only, so the call itself adds
    // no conversation to the store.
    m_tabController.simpleChatContactData(contact);
}

void ConversationManager::channelData(ChannelInfo info)
{
    m_tabController.channelData(info);
}

void ConversationManager::groupData(GroupInfo info)
{
    KLOG(Logger::Debug, info.groupJID());
    m_tabController.groupData(info);
}

void ConversationManager::botData(BotData data)
{
    m_tabController.botData(data);
}

void ConversationManager::notification(NotificationMessage notification)
{
    // Goes to the mute controller and not to a signal of this manager, so whatever follows from a
    // notification is decided there.
    m_dataHandler.muteController()->notification(notification);
}

void ConversationManager::processSeenMessage(Message msg)
{
    m_dataHandler.unreadCountController()->processSeenMessage(msg);
}

void ConversationManager::sendSelfSeenMessage(QString conversationId)
{
    // Leaves the local count to resetUnreadCount(), which is a separate call.
    m_dataHandler.unreadCountController()->sendSelfSeenMessage(conversationId);
}

void ConversationManager::resetUnreadCount(QString conversationId)
{
    KLOG(Logger::Debug, conversationId);
    m_dataHandler.unreadCountController()->resetUnreadCount(conversationId);
}

void ConversationManager::selectConversation(QString conversationId)
{
    // Shared by the slot's callers and by CMD_NotificationClicked, so a change here affects both.
    m_tabController.selectConversation(conversationId);
}

void ConversationManager::receivedArchiveMessages(QList<Message> messages)
{
    // The whole batch is passed in one call instead of message by message through
    // processMessage().
    m_dataHandler.messageController()->processArchiveMessages(messages);
}

void ConversationManager::openGroupProfile(GroupInfo info)
{
    m_dataHandler.openGroupProfile(info);
}

void ConversationManager::openChannelProfile(ChannelInfo info)
{
    m_dataHandler.openChannelProfile(info);
}

void ConversationManager::setConversationUnreadCountTo1(QString conversationId)
{
    m_dataHandler.unreadCountController()->setConversationUnreadCountTo1(conversationId);
}

void ConversationManager::userListChannelInfosReady(QHash<QString, ChannelInfo> channels)
{
    m_dataHandler.setUserListChannelInfos(channels);
}

void ConversationManager::userListGroupInfosReady(QHash<QString, GroupInfo> groups)
{
    m_dataHandler.setUserListGroupInfos(groups);
}

void ConversationManager::xmppChatClientConnected(qlonglong time)
{
    m_dataHandler.xmppChatClientConnected(time);
}

void ConversationManager::removedChannelMessages(ChannelBulkMessageRemovedMessage removed)
{
    // The removal is stamped with the server clock, in milliseconds, read when this slot runs; no
    // time is taken from the removal message here.
    m_dataHandler.messageController()->processChannelBulkRemoved(removed, ServerTime::currentMSecsSinceEpoch());
}

void ConversationManager::botStarted(Message msg)
{
    m_dataHandler.messageController()->processBotStarted(msg);
}
