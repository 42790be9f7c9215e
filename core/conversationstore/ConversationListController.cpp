#include "conversationstore/ConversationListController.h"

#include "model/conversation/ConversationType.h"

#include <algorithm>

namespace {

// The unread sum is shown as "99+" at most, so counting stops there.
constexpr int kUnreadSumCap = 100;
// A selection shows two rows past the selected one when the tab has them.
constexpr int kRowsPastSelection = 2;
// Written before a public id.
constexpr QChar kIdMark = QLatin1Char('@');

} // namespace

ConversationListController::ConversationListController(QObject *parent)
    : QObject(parent)
{
}

bool ConversationListController::acceptsType(int conversationType) const
{
    switch (m_type) {
    case AllTab:
        return true;
    case ChannelTab:
        return conversationType == ConversationType::Channel || conversationType == ConversationType::Bot;
    default:
        return conversationType == m_type;
    }
}

void ConversationListController::setChatWidgetDataList(const QHash<QString, ChatWidgetData> &rows,
                                                       const QStringList &pinned, const QStringList &others)
{
    m_data = rows;
    m_pinnedIds = pinned;
    m_otherIds = others;
    if (m_pinnedIds.isEmpty() && m_otherIds.isEmpty() && !m_data.isEmpty())
        sortConversations();
    updateTabUnreadCount();
}

void ConversationListController::addChatWidgetData(const ChatWidgetData &row)
{
    if (!acceptsType(row.conversationType()))
        return;
    m_data.insert(row.conversationId(), row);
    placeConversation(row.conversationId());
    updateTabUnreadCount();
}

bool ConversationListController::removeChatWidgetData(const QString &id)
{
    if (!m_data.remove(id))
        return false;
    m_pinnedIds.removeOne(id);
    m_otherIds.removeOne(id);
    updateTabUnreadCount();
    return true;
}

ChatWidgetData *ConversationListController::row(const QString &id)
{
    const auto it = m_data.find(id);
    return it == m_data.end() ? nullptr : &*it;
}

void ConversationListController::setConversation(const Conversation &conv)
{
    if (ChatWidgetData *held = row(conv.id())) {
        held->setConversation(conv);
        placeConversation(conv.id());
        updateTabUnreadCount();
    }
}

void ConversationListController::updatePinStatus(const Conversation &conv)
{
    if (ChatWidgetData *held = row(conv.id())) {
        held->setConversation(conv);
        placeConversation(conv.id());
    }
}

void ConversationListController::updateMuteStatus(const Conversation &conv)
{
    if (ChatWidgetData *held = row(conv.id())) {
        held->setConversation(conv);
        updateTabUnreadCount();
    }
}

void ConversationListController::updateLastMessageDeleted(const Conversation &conv)
{
    // The message left in its place may be older: the row goes where its time puts it.
    setConversation(conv);
}

void ConversationListController::updateUnreadCount(const Conversation &conv)
{
    if (ChatWidgetData *held = row(conv.id())) {
        held->conversationRef().setUnreadCount(conv.unreadCount());
        held->conversationRef().setLastSeen(conv.lastSeen());
        updateTabUnreadCount();
    }
}

ChatWidgetData *ConversationListController::entityRow(const QString &id, std::initializer_list<int> kinds)
{
    if (std::find(kinds.begin(), kinds.end(), m_type) == kinds.end())
        return nullptr;
    return row(id);
}

void ConversationListController::updateContact(const Contact &contact)
{
    if (ChatWidgetData *held = entityRow(contact.memberID(), {AllTab, UserTab})) {
        held->setContact(contact);
        emit simpleChatContactUpdated(contact);
    }
}

void ConversationListController::updateGroupInfo(const GroupInfo &info)
{
    if (ChatWidgetData *held = entityRow(info.groupJID(), {AllTab, GroupTab})) {
        held->setGroupInfo(info);
        emit groupDataUpdated(info);
    }
}

void ConversationListController::updateChannelInfo(const ChannelInfo &info)
{
    if (ChatWidgetData *held = entityRow(info.channelID(), {AllTab, ChannelTab})) {
        held->setChannelInfo(info);
        emit channelDataUpdated(info);
    }
}

void ConversationListController::updateBotData(const BotData &data)
{
    if (ChatWidgetData *held = entityRow(data.id(), {AllTab, ChannelTab})) {
        held->setBotData(data);
        emit botDataUpdated(data);
    }
}

qint64 ConversationListController::sortTime(const QString &id) const
{
    const auto it = m_data.constFind(id);
    return it == m_data.constEnd() ? 0 : it->conversationRef().sortTime();
}

void ConversationListController::sortConversations()
{
    m_pinnedIds.clear();
    m_otherIds.clear();
    QVector<QPair<qint64, QString>> byTime;
    byTime.reserve(m_data.size());
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it)
        byTime.append({it->conversationRef().sortTime(), it.key()});
    std::sort(byTime.begin(), byTime.end(),
              [](const QPair<qint64, QString> &a, const QPair<qint64, QString> &b) { return a.first > b.first; });
    for (const auto &entry : qAsConst(byTime)) {
        if (m_data.constFind(entry.second)->conversationRef().pinned())
            m_pinnedIds.append(entry.second);
        else
            m_otherIds.append(entry.second);
    }
}

void ConversationListController::placeConversation(const QString &id)
{
    const auto it = m_data.constFind(id);
    if (it == m_data.constEnd())
        return;
    m_pinnedIds.removeOne(id);
    m_otherIds.removeOne(id);
    QStringList &ids = it->conversationRef().pinned() ? m_pinnedIds : m_otherIds;
    const qint64 time = it->conversationRef().sortTime();
    // Each list stands in descending sort time: the row goes after every row as new.
    const auto at = std::partition_point(ids.begin(), ids.end(),
                                         [this, time](const QString &other) { return sortTime(other) >= time; });
    ids.insert(at, id);
}

bool ConversationListController::appendIfMatches(ConversationFilterResult &result, const QString &id,
                                                 const QString &search) const
{
    const auto it = m_data.constFind(id);
    if (it == m_data.constEnd())
        return false;
    if (!search.isEmpty() && !matchesSearch(*it, search))
        return false;
    result.append(*it);
    return true;
}

// A channel and a bot go by a public id too, written with or without its "@" ("@sara_chan5");
// the other ids are the service's own and match nothing.
bool ConversationListController::matchesSearch(const ChatWidgetData &row, const QString &search)
{
    if (row.title().contains(search, Qt::CaseInsensitive))
        return true;
    const int type = row.conversationType();
    if (type != ConversationType::Channel && type != ConversationType::Bot)
        return false;
    const QString id = search.startsWith(kIdMark) ? search.mid(1) : search;
    return !id.isEmpty() && row.conversationId().contains(id, Qt::CaseInsensitive);
}

void ConversationListController::appendHeld(ConversationFilterResult &result, const QString &id) const
{
    appendIfMatches(result, id, QString());
}

ConversationFilterResult ConversationListController::filterConversations(const ConversationFilter &filter) const
{
    ConversationFilterResult result;
    if (filter.count() == 0)
        return result;
    result = ConversationFilterResult(filter);
    if (filter.type() != m_type || m_data.isEmpty() || (m_pinnedIds.isEmpty() && m_otherIds.isEmpty()))
        return result;
    const QString search = filter.searchText();
    for (int i = filter.offset(); i < m_pinnedIds.size() && !result.isFull(); ++i)
        appendIfMatches(result, m_pinnedIds.at(i), search);
    for (int i = qMax(0, filter.offset() - m_pinnedIds.size()); i < m_otherIds.size() && !result.isFull(); ++i)
        appendIfMatches(result, m_otherIds.at(i), search);
    return result;
}

bool ConversationListController::selectConversation(const QString &id)
{
    if (!holds(id))
        return false;
    filterTillIdAndSelect(id);
    return true;
}

void ConversationListController::filterTillIdAndSelect(const QString &id)
{
    SelectiveConversationFilterResult result;
    if (appendResultsTillId(result, id))
        emit filterAndSelect(result);
}

bool ConversationListController::appendResultsTillId(SelectiveConversationFilterResult &result,
                                                     const QString &id) const
{
    if (!holds(id))
        return false;
    result.setSearchText(QString());
    result.setOffset(0);
    result.setSelectId(id);
    result.setType(m_type);
    const int baseCount = ConversationFilter::baseCount();
    int selected = result.indexOf(id);
    // From the top to the selected row, at least a page, and two rows past the selection.
    const auto goOn = [&]() {
        return selected < 0 || result.size() < baseCount || selected + kRowsPastSelection >= result.size();
    };
    for (const QStringList *ids : {&m_pinnedIds, &m_otherIds}) {
        for (int i = 0; i < ids->size() && goOn(); ++i) {
            appendHeld(result, ids->at(i));
            if (selected < 0 && ids->at(i) == id)
                selected = result.size() - 1;
        }
    }
    result.setCount(result.size());
    return true;
}

void ConversationListController::viewChatWidget(const ChatWidgetData &row)
{
    if (!acceptsType(row.conversationType()) || row.conversationRef().isEmpty())
        return;
    if (holds(row.conversationId()))
        filterTillIdAndSelect(row.conversationId());
    else
        filterConversationsWithFakeConv(row);
}

void ConversationListController::filterConversationsWithFakeConv(const ChatWidgetData &row)
{
    if (holds(row.conversationId()))
        return;
    SelectiveConversationFilterResult result;
    appendResultsWithFakeConv(result, row);
    emit filterAndSelect(result);
}

bool ConversationListController::appendResultsWithFakeConv(SelectiveConversationFilterResult &result,
                                                           const ChatWidgetData &row) const
{
    for (const QString &id : m_pinnedIds)
        appendHeld(result, id);
    result.append(row);
    const int fake = result.size() - 1;
    const int baseCount = ConversationFilter::baseCount();
    for (int i = 0; i < m_otherIds.size()
                    && (result.size() < baseCount || fake + kRowsPastSelection >= result.size());
         ++i)
        appendHeld(result, m_otherIds.at(i));
    result.setSearchText(QString());
    result.setOffset(0);
    result.setCount(result.size());
    result.setType(m_type);
    result.setSelectId(row.conversationId());
    return true;
}

void ConversationListController::startMessaging(const Contact &contact)
{
    ChatWidgetData row;
    row.setContactAndMessage(contact, Message());
    viewChatWidget(row);
}

int ConversationListController::tabUnreadCount() const
{
    int sum = 0;
    for (const ChatWidgetData &held : m_data) {
        if (held.conversationRef().mute())
            continue;
        // A count the server did not send reads as -1 and must not lower the sum.
        sum += qMax(0, held.conversationRef().unreadCount());
        if (sum >= kUnreadSumCap)
            return sum;
    }
    return sum;
}

void ConversationListController::updateTabUnreadCount()
{
    emit tabUnreadCountChanged(ConversationTabUnreadCount(m_type, tabUnreadCount()));
}
