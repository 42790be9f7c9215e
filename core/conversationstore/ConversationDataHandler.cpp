#include "conversationstore/ConversationDataHandler.h"

#include "conversationstore/ConversationSets.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"

ConversationDataHandler::ConversationDataHandler(QObject *parent)
    : CommandReceiver(parent)
    , m_dataBase(this)
    , m_apiHandler(this)
{
    resetMergeState();

    connect(&m_apiHandler, &ConversationApiHandler::conversationRequestTimeChanged, &m_dataBase,
            &ConversationDataBase::conversationRequestTimeChanged);
    connect(&m_apiHandler, &ConversationApiHandler::conversationListResponse, this,
            &ConversationDataHandler::conversationListResponse);
    connect(&m_apiHandler, &ConversationApiHandler::conversationUpdateResponse, this,
            &ConversationDataHandler::conversationUpdateResponse);
    connect(&m_apiHandler, &ConversationApiHandler::start, this, &ConversationDataHandler::start);

    connect(&m_dataBase, &ConversationDataBase::conversationAdded, this, &ConversationDataHandler::dbConversationAdded);
    connect(&m_dataBase, &ConversationDataBase::conversationUpdated, this,
            &ConversationDataHandler::dbConversationUpdated);
    connect(&m_dataBase, &ConversationDataBase::conversationRemoved, this,
            &ConversationDataHandler::dbConversationRemoved);

    adoptController(&m_messageController);
    using Messages = ConversationMessageController;
    connect(&m_messageController, &Messages::lastMessageChanged, this, &ConversationDataHandler::lastMessageChanged);
    connect(&m_messageController, &Messages::lastMessageChangedByUser, this,
            &ConversationDataHandler::lastMessageChangedByUser);
    connect(&m_messageController, &Messages::lastMessageDeleted, this, &ConversationDataHandler::lastMessageDeleted);
    connect(&m_messageController, &Messages::unreadCountChanged, this, &ConversationDataHandler::unreadCountChanged);
    connect(&m_messageController, &Messages::clearMessages, this, &ConversationDataHandler::clearMessages);
}

void ConversationDataHandler::adoptController(ConversationDataControllerBase *controller)
{
    controller->setConversations(&m_convs);
    controller->setDataBase(&m_dataBase);
    connect(controller, &ConversationDataControllerBase::sendMessage, this, &ConversationDataHandler::sendMessage);
    addReceiver(controller);
}

void ConversationDataHandler::processReply(ApiProcedure::Type procedure, const QJsonObject &reply)
{
    m_apiHandler.processReply(procedure, reply);
}

void ConversationDataHandler::removeDataBase()
{
    m_dataBase.removeDataBase();
}

void ConversationDataHandler::initializeConversations(const QHash<QString, Contact> &contacts,
                                                      const QHash<QString, GroupInfo> &groups,
                                                      const QHash<QString, ChannelInfo> &channels,
                                                      const QHash<QString, BotData> &bots)
{
    m_initialChats = contacts;
    m_initialBots = bots;
    const QHash<QString, Conversation> stored = m_dataBase.loadAllConversations();
    if (stored.isEmpty() || m_dataBase.conversationListRequestTime() == 0) {
        // Nothing is shown until the server's list is merged.
        m_apiHandler.startConversationList();
        return;
    }
    processInitialConversations(stored, contacts, groups, channels, bots);
    startConversationUpdate();
}

void ConversationDataHandler::xmppChatClientConnected(qlonglong time)
{
    Q_UNUSED(time);
    // The start has asked for a list or an update already.
    if (m_firstConnect) {
        m_firstConnect = false;
        return;
    }
    startConversationUpdate();
}

void ConversationDataHandler::startConversationUpdate()
{
    m_apiHandler.startConversationUpdate(m_dataBase.conversationListRequestTime());
}

void ConversationDataHandler::conversationListResponse(QHash<QString, Conversation> convs)
{
    // Stored conversations the list lacks stay stored; the working set holds only what
    // the store could write.
    m_convs = m_dataBase.addConversations(convs);
    m_listResponseReady = true;
    processConversationList();
}

void ConversationDataHandler::conversationUpdateResponse(QHash<QString, Conversation> convs)
{
    // Each reply moves the stored request time on, so a waiting reply's changes would
    // never be asked for again: a later reply joins it, its records winning.
    for (auto it = convs.cbegin(); it != convs.cend(); ++it)
        m_pendingUpdate.insert(it.key(), it.value());
    m_updateResponseReady = true;
    processConversationUpdate();
}

void ConversationDataHandler::setUserListGroupInfos(const QHash<QString, GroupInfo> &groups)
{
    m_userListGroupInfos = groups;
    m_groupInfosReady = true;
    processConversationList();
    processConversationUpdate();
}

void ConversationDataHandler::setUserListChannelInfos(const QHash<QString, ChannelInfo> &channels)
{
    m_userListChannelInfos = channels;
    m_channelInfosReady = true;
    processConversationList();
    processConversationUpdate();
}

void ConversationDataHandler::processConversationList()
{
    if (!m_channelInfosReady || !m_groupInfosReady || !m_listResponseReady)
        return;
    compareConversationsWithUserList();
    processInitialConversations(m_convs, {}, m_userListGroupInfos, m_userListChannelInfos, {});
    emitChatIds();
    resetMergeState();
}

void ConversationDataHandler::compareConversationsWithUserList()
{
    syncGroupsWithUserList({});
    syncChannelsWithUserList({});
}

void ConversationDataHandler::processConversationUpdate()
{
    if (!m_channelInfosReady || !m_groupInfosReady || !m_updateResponseReady)
        return;
    processDeletedConversations();
    m_messageController.processUpdateConvsForClearing(m_pendingUpdate);
    processUpdateCommonConversations();
    processNewUserConversations();
    syncGroupsWithUserList(m_pendingUpdate);
    syncChannelsWithUserList(m_pendingUpdate);
    processUpdatedConversations();
    resetMergeState();
}

void ConversationDataHandler::processDeletedConversations()
{
    QStringList deleted;
    for (auto it = m_pendingUpdate.begin(); it != m_pendingUpdate.end();) {
        if (it->lastMessageCondition() == LastMessageCondition::Deleted) {
            deleted << it.key();
            it = m_pendingUpdate.erase(it);
        } else {
            ++it;
        }
    }
    removeConversations(deleted);
}

void ConversationDataHandler::processUpdateCommonConversations()
{
    // The server's record replaces the stored one whole, whichever was updated last.
    for (const QString &id : ConversationSets::commonIds(m_pendingUpdate, m_convs)) {
        const Conversation record = m_pendingUpdate.take(id);
        m_dataBase.addConversation(record, true);
        emit analyzeChatWindowReset(record);
    }
}

void ConversationDataHandler::processNewUserConversations()
{
    const QHash<QString, Conversation> users = ConversationSets::splitConversationsByType(m_convs).users;
    for (auto it = m_pendingUpdate.begin(); it != m_pendingUpdate.end();) {
        if (it->isUser() && !users.contains(it.key())) {
            m_dataBase.addConversation(*it, true);
            it = m_pendingUpdate.erase(it);
        } else {
            ++it;
        }
    }
}

void ConversationDataHandler::processUpdatedConversations()
{
    const QHash<QString, ChatWidgetData> rows = ConversationSets::buildChatWidgetDatas(
            m_convs, m_initialChats, m_userListGroupInfos, m_userListChannelInfos, m_initialBots);
    emit cwdUpdateList(rows);
    emitChatIds();
}

void ConversationDataHandler::syncGroupsWithUserList(const QHash<QString, Conversation> &update)
{
    syncWithUserList(ConversationSets::splitConversationsByType(m_convs).groups, m_userListGroupInfos, update,
                     [](ChatWidgetData &row, const GroupInfo &group) { row.updateGroupInfo(group); });
}

void ConversationDataHandler::syncChannelsWithUserList(const QHash<QString, Conversation> &update)
{
    syncWithUserList(ConversationSets::splitConversationsByType(m_convs).channels, m_userListChannelInfos, update,
                     [](ChatWidgetData &row, const ChannelInfo &channel) { row.updateChannelInfo(channel); });
}

template <typename Info, typename BuildRow>
void ConversationDataHandler::syncWithUserList(const QHash<QString, Conversation> &ofKind,
                                               const QHash<QString, Info> &infos,
                                               const QHash<QString, Conversation> &update, BuildRow buildRow)
{
    for (const QString &id : ConversationSets::addedIds(infos, ofKind)) {
        const Info info = infos.value(id);
        if (info.isEmpty())
            continue;
        ChatWidgetData row;
        buildRow(row, info);
        const Conversation supplied = update.value(row.conversationId());
        if (!supplied.isEmpty() && supplied.type() == row.conversationType())
            row.setConversation(supplied);
        else
            row.conversationRef().initNew();
        m_toBeSynced.insert(row.conversationId(), row);
        if (!m_dataBase.addConversation(row.conversation(), true))
            m_toBeSynced.remove(row.conversationId());
    }
    removeConversations(ConversationSets::removedIds(infos, ofKind));
}

void ConversationDataHandler::removeConversations(const QStringList &ids)
{
    for (const QString &id : ids)
        m_dataBase.removeConversation(id);
}

void ConversationDataHandler::processInitialConversations(const QHash<QString, Conversation> &conversations,
                                                          const QHash<QString, Contact> &contacts,
                                                          const QHash<QString, GroupInfo> &groups,
                                                          const QHash<QString, ChannelInfo> &channels,
                                                          const QHash<QString, BotData> &bots)
{
    const QHash<QString, ChatWidgetData> rows =
            ConversationSets::buildChatWidgetDatas(conversations, contacts, groups, channels, bots);
    m_convs = conversations;
    emit cwdInitialList(rows);
}

void ConversationDataHandler::emitChatIds()
{
    const ConversationsByType<Conversation> split = ConversationSets::splitConversationsByType(m_convs);
    emit conversationListInitialUserChats(split.users.keys());
    emit conversationListInitialBotChats(split.bots.keys());
}

void ConversationDataHandler::resetMergeState()
{
    m_channelInfosReady = false;
    m_groupInfosReady = false;
    m_listResponseReady = false;
    m_updateResponseReady = false;
    m_pendingUpdate.clear();
}

void ConversationDataHandler::dbConversationAdded(Conversation conv)
{
    m_convs.insert(conv.id(), conv);
    if (m_toBeSynced.contains(conv.id()))
        emit chatWidgetDataAdded(m_toBeSynced.take(conv.id()));
    else if (m_toBeSyncedAndSelect.contains(conv.id()))
        emit chatWidgetDataAddedAndSelected(m_toBeSyncedAndSelect.take(conv.id()));
    else
        emit conversationAdded(conv);
}

void ConversationDataHandler::dbConversationUpdated(Conversation conv)
{
    m_convs.insert(conv.id(), conv);
    emit conversationUpdated(conv);
}

void ConversationDataHandler::dbConversationRemoved(QString id)
{
    m_convs.remove(id);
    emit conversationRemoved(id);
}
