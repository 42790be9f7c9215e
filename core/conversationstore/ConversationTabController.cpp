#include "conversationstore/ConversationTabController.h"

#include "conversationstore/ConversationSets.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/UnreadCountChange.h"

ConversationTabController::ConversationTabController(QObject *parent)
    : QObject(parent)
{
    // The interface opens on the merged tab's first page and never asks for it: the list
    // answers on its own when it changes. Starting from that page rather than from an empty
    // filter lets a chat added before the first whole list (a stranger's first message while
    // the list is still being merged, or never merged) reach the tab in view.
    m_currentFilter.initial();
    using L = ConversationListController;
    using T = ConversationTabController;
    // Only the merged tab reports entity changes, so each is answered at most once.
    connect(&m_all, &L::simpleChatContactUpdated, this, &T::simpleChatContactUpdated);
    connect(&m_all, &L::channelDataUpdated, this, &T::channelDataUpdated);
    connect(&m_all, &L::groupDataUpdated, this, &T::groupDataUpdated);
    connect(&m_all, &L::botDataUpdated, this, &T::botDataUpdated);
    for (ConversationListController *list : lists()) {
        connect(list, &L::tabUnreadCountChanged, this, &T::tabUnreadCountChanged);
        connect(list, &L::filterAndSelect, this, &T::filterAndSelect);
    }
}

std::array<ConversationListController *, 3> ConversationTabController::typedLists()
{
    return {&m_users, &m_groups, &m_channels};
}

std::array<ConversationListController *, 4> ConversationTabController::lists()
{
    return {&m_users, &m_groups, &m_channels, &m_all};
}

ConversationListController *ConversationTabController::listOfKind(int kind)
{
    for (ConversationListController *list : lists()) {
        if (list->type() == kind)
            return list;
    }
    return nullptr;
}

ConversationListController *ConversationTabController::typedListOf(int conversationType)
{
    for (ConversationListController *list : typedLists()) {
        if (list->acceptsType(conversationType))
            return list;
    }
    return nullptr;
}

void ConversationTabController::answer(Command command, const QVariant &payload)
{
    emit commandResponse(command, payload);
}

void ConversationTabController::processCommand(Command command, QVariant var)
{
    if (command == CMD_ConversationFilter)
        filterConversations(var.value<ConversationFilter>());
}

void ConversationTabController::filterConversations(const ConversationFilter &filter)
{
    if (filter.count() == 0)
        return;
    m_currentFilter = filter;
    ConversationListController *list = listOfKind(filter.type());
    const ConversationFilterResult result = list ? list->filterConversations(filter) : ConversationFilterResult();
    answer(CMD_ConversationFilter, QVariant::fromValue(result));
}

void ConversationTabController::applyCurrentFilter()
{
    filterConversations(ConversationFilter(m_currentFilter));
}

void ConversationTabController::applyEquivalentCurrentFilter()
{
    filterConversations(ConversationFilter::expandedFrom(m_currentFilter));
}

void ConversationTabController::distribute(const QHash<QString, ChatWidgetData> &rows)
{
    const ConversationsByType<ChatWidgetData> split = ConversationSets::splitChatWidgetDatasByType(rows);
    m_users.setChatWidgetDataList(split.users, {}, {});
    m_groups.setChatWidgetDataList(split.groups, {}, {});
    m_channels.setChatWidgetDataList(ConversationSets::mergeChatWidgetDatas(split.channels, split.bots), {}, {});
    m_all.setChatWidgetDataList(rows, {}, {});
}

void ConversationTabController::cwdIntialList(QHash<QString, ChatWidgetData> initialList)
{
    distribute(initialList);
    filterConversations(ConversationFilter(ConversationListController::AllTab, 0, ConversationFilter::baseCount()));
}

void ConversationTabController::cwdUpdateList(QHash<QString, ChatWidgetData> updateData)
{
    distribute(updateData);
    applyCurrentFilter();
}

void ConversationTabController::chatWidgetDataAdded(ChatWidgetData data)
{
    for (ConversationListController *list : lists())
        list->addChatWidgetData(data);
    applyCurrentFilter();
}

void ConversationTabController::chatWidgetDataAddedAndSelected(ChatWidgetData data)
{
    for (ConversationListController *list : lists())
        list->addChatWidgetData(data);
    if (ConversationListController *list = typedListOf(data.conversationType()))
        list->viewChatWidget(data);
}

bool ConversationTabController::removeFromLists(const QString &id)
{
    bool held = false;
    for (ConversationListController *list : lists())
        held = list->removeChatWidgetData(id) || held;
    return held;
}

void ConversationTabController::conversationRemoved(QString id)
{
    if (removeFromLists(id))
        respondConversationRemoved(id);
}

void ConversationTabController::respondConversationRemoved(const QString &id)
{
    answer(CMD_RemoveConversation, QVariant::fromValue(id));
}

void ConversationTabController::conversationBulkRemove(QStringList ids)
{
    for (const QString &id : qAsConst(ids))
        removeFromLists(id);
    applyCurrentFilter();
}

void ConversationTabController::pinStatusChanged(Conversation conv)
{
    for (ConversationListController *list : lists())
        list->updatePinStatus(conv);
    applyEquivalentCurrentFilter();
}

void ConversationTabController::muteStatusChanged(Conversation conv)
{
    for (ConversationListController *list : lists())
        list->updateMuteStatus(conv);
    ConversationMuteStatusUpdate update;
    update.setConversationId(conv.id());
    update.setConversationType(conv.type());
    update.setMuteStatus(conv.mute());
    update.setUpdateTimestamp(conv.lastUpdate());
    answer(CMD_MuteConversation, QVariant::fromValue(update));
}

void ConversationTabController::setConversation(const Conversation &conv)
{
    for (ConversationListController *list : lists())
        list->setConversation(conv);
}

void ConversationTabController::lastMessageChanged(Conversation conv)
{
    setConversation(conv);
    applyEquivalentCurrentFilter();
}

void ConversationTabController::lastMessageChangedByUser(Conversation conv)
{
    setConversation(conv);
    if (ConversationListController *list = listOfKind(m_currentFilter.type()))
        list->selectConversation(conv.id());
}

void ConversationTabController::lastMessageDeleted(Conversation conv)
{
    for (ConversationListController *list : lists())
        list->updateLastMessageDeleted(conv);
    answer(CMD_LastMessageDeleted, QVariant::fromValue(conv));
    applyEquivalentCurrentFilter();
}

void ConversationTabController::unreadCountChanged(Conversation conv)
{
    for (ConversationListController *list : lists())
        list->updateUnreadCount(conv);
    answer(CMD_UnreadCountChanged, QVariant::fromValue(UnreadCountChange(conv.type(), conv.id(), conv.unreadCount())));
}

void ConversationTabController::draftChanged(Conversation conv)
{
    setConversation(conv);
    applyEquivalentCurrentFilter();
}

void ConversationTabController::selectConversation(const QString &id)
{
    for (ConversationListController *list : typedLists()) {
        if (list->selectConversation(id))
            return;
    }
}

void ConversationTabController::startMessaging(const Contact &contact)
{
    m_users.startMessaging(contact);
}

void ConversationTabController::viewBot(const BotData &data)
{
    m_channels.viewBot(data);
}

void ConversationTabController::simpleChatContactData(const Contact &contact)
{
    m_users.updateContact(contact);
    m_all.updateContact(contact);
}

void ConversationTabController::channelData(const ChannelInfo &info)
{
    m_channels.updateChannelInfo(info);
    m_all.updateChannelInfo(info);
}

void ConversationTabController::botData(const BotData &data)
{
    m_channels.updateBotData(data);
    m_all.updateBotData(data);
}

void ConversationTabController::groupData(const GroupInfo &info)
{
    m_groups.updateGroupInfo(info);
    m_all.updateGroupInfo(info);
}

void ConversationTabController::simpleChatContactUpdated(Contact contact)
{
    answer(CMD_SimpleChatContactUpdated, QVariant::fromValue(contact));
}

void ConversationTabController::channelDataUpdated(ChannelInfo info)
{
    answer(CMD_ChannelData, QVariant::fromValue(info));
}

void ConversationTabController::groupDataUpdated(GroupInfo info)
{
    answer(CMD_GroupGetData, QVariant::fromValue(info));
}

void ConversationTabController::botDataUpdated(BotData data)
{
    answer(CMD_BotDataUpdated, QVariant::fromValue(data));
}

void ConversationTabController::tabUnreadCountChanged(ConversationTabUnreadCount ctuc)
{
    answer(CMD_TabUnreadCountChanged, QVariant::fromValue(ctuc));
}

void ConversationTabController::filterAndSelect(SelectiveConversationFilterResult result)
{
    m_currentFilter = ConversationFilter(result.type(), result.offset(), result.count(), result.searchText());
    answer(CMD_ConversationFilterAndSelect, QVariant::fromValue(result));
}
