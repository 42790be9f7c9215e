#include "conversations/ConversationTab.h"

#include "conversations/ChatWidget.h"
#include "conversations/ChatWidgetRelay.h"
#include "conversations/ConversationTabWidgets.h"
#include "kit/Fonts.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/RowColumn.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRole.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationClearedMessage.h"
#include "model/control/DraftMessage.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/LVReply.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageStateChange.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/MemberRole.h"
#include "model/message/MessageEnums.h"
#include "model/entity/Members.h"
#include "model/message/Message.h"
#include "model/message/ForwardInfo.h"
#include "model/message/MessagePair.h"
#include "profiles/ChannelIdText.h"
#include "runtime/ServerTime.h"

#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kEntryHeight = 60;
const int kButtonIconSize = 30;
const int kNotFoundFontSize = 21;
const int kNotFoundHeight = 60;
// Room kept around an entry scrolled into view.
const int kEnsureVisibleMargin = 50;
// The warning's tag: only this asker acts on its answers.
const char kChannelForwardApplicator[] = "ChannelForwardMsg";
// Written before a public id, as a channel's page shows it ("@news_daily").
constexpr QChar kPublicIdMark = QLatin1Char('@');

struct TabIcons
{
    const char *plain;
    const char *active;
};

// By tab: merged, chats, groups, channels.
const TabIcons kTabIcons[] = {
    {":/Images/ic_chatlist_bold.png", ":/Images/ic_chatlist_bold_active.png"},
    {":/Images/ic_chat.png", ":/Images/ic_chat_colored.png"},
    {":/Images/ic_group.png", ":/Images/ic_group_active.png"},
    {":/Images/ic_channel_bold.png", ":/Images/ic_channel_bold_active.png"},
};
const int kTabCount = 4;

// Alt+Left walks merged, chats, groups, channels and round again; Alt+Right the other way.
int nextTab(int tab)
{
    return (tab + 1) % kTabCount;
}

int previousTab(int tab)
{
    return (tab + kTabCount - 1) % kTabCount;
}

} // namespace

ConversationTab::ConversationTab(QWidget *parent)
    : QWidget(parent)
    , m_scrollArea(nullptr, true)
    , m_clock(&ServerTime::currentMSecsSinceEpoch)
{
    m_scrollArea.setParent(this);
    // Once for every row: each connected on its own, thousands of rows kept thousands of
    // connections.
    connect(&m_rowRelay, &ChatWidgetRelay::command, this, &ConversationTab::command);
    connect(&m_rowRelay, &ChatWidgetRelay::clicked, this, &ConversationTab::chatWidgetClicked);
    connect(&m_rowRelay, &ChatWidgetRelay::forwardMessage, this, &ConversationTab::forwardMessage);
    connect(&m_rowRelay, &ChatWidgetRelay::exitForwardState, this, &ConversationTab::exitForwardState);
    connect(&m_rowRelay, &ChatWidgetRelay::stickerClicked, this, &ConversationTab::stickerClicked);
    connect(&m_rowRelay, &ChatWidgetRelay::onTouch, &m_scrollArea, &CustomScrollArea::childTouch);
    connect(&m_rowRelay, &ChatWidgetRelay::mouseEntered, this, &ConversationTab::onChatWidgetMouseEnter);
    connect(&m_rowRelay, &ChatWidgetRelay::mouseLeft, this, &ConversationTab::refreshSelectionState);
    connect(&m_rowRelay, &ChatWidgetRelay::escapePressed, this, &ConversationTab::escapePressed);
    m_list = new RowColumn(&m_scrollArea, scale(kEntryHeight));
    m_list->setPalette(QPalette(Qt::transparent));
    m_scrollArea.setWidget(m_list);
    // The area's size hints are its content's; a long list must scroll, not stretch the
    // panel (and the window) to its own height.
    m_scrollArea.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);

    m_notFoundLabel = new QLabel(tr("_conversationNotFound"), m_list);
    m_notFoundLabel->hide();
    m_notFoundLabel->setObjectName(QStringLiteral("PrimaryColoredText"));
    m_notFoundLabel->setFont(Fonts::getFont(scale(kNotFoundFontSize), false));
    m_notFoundLabel->setFixedHeight(scale(kNotFoundHeight));
    m_notFoundLabel->setEnabled(false);
    m_notFoundLabel->setAlignment(Qt::AlignCenter);
    m_list->setHeader(m_notFoundLabel);

    m_activeTab = ChatsTab;
    const QSize iconSize(scale(kButtonIconSize), scale(kButtonIconSize));
    IconButtonUnreadCount **buttons[] = {&m_mergedButton, &m_chatsButton, &m_groupsButton, &m_channelsButton};
    void (ConversationTab::*handlers[])() = {&ConversationTab::buttonMergeClicked, &ConversationTab::buttonChatClicked,
                                             &ConversationTab::buttonGroupClicked, &ConversationTab::buttonChannelClicked};
    // Created in the order chats, channels, groups, merged, as the strip's tab order expects.
    for (int tab : {ChatsTab, ChannelsTab, GroupsTab, MergedTab}) {
        auto *button = new IconButtonUnreadCount(iconSize, QLatin1String(kTabIcons[tab].plain), this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &IconButtonUnreadCount::clicked, this, handlers[tab]);
        *buttons[tab] = button;
    }
    m_mergedButton->setSelected(true);
    m_tabStrip = new ConversationTabWidgets(nullptr);
    for (int tab = 0; tab < kTabCount; ++tab)
        m_tabStrip->addWidget(tabButton(tab));

    LanguageManager::setLayoutDirection(this);
    m_tabLayout = new QVBoxLayout;
    m_tabLayout->setSpacing(0);
    m_tabLayout->setContentsMargins(0, 0, 0, 0);
    setLayout(m_tabLayout);
    // The strip is one row of buttons at their own height (the badges are drawn for it); the
    // list takes the rest. Without the stretch the list, whose hints are ignored, and the
    // strip, whose buttons may grow, would share the height.
    m_tabStrip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tabLayout->addWidget(m_tabStrip);
    m_tabLayout->addWidget(&m_scrollArea, 1);

    showTab(MergedTab);
    m_currentFilter.initial();
    connect(m_scrollArea.verticalScrollBar(), &QScrollBar::valueChanged, this, &ConversationTab::scrollValueChanged);
    connect(&m_scrollArea, &CustomScrollArea::wheelchanged, this, &ConversationTab::wheelChanged);
    buttonMergeClicked();
}

ConversationTab::~ConversationTab()
{
    // The entries go before the scroll area, which deletes the column with itself.
    qDeleteAll(m_chatWidgets);
}

void ConversationTab::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
}

IconButtonUnreadCount *ConversationTab::tabButton(int tab) const
{
    switch (tab) {
    case MergedTab:
        return m_mergedButton;
    case ChatsTab:
        return m_chatsButton;
    case GroupsTab:
        return m_groupsButton;
    case ChannelsTab:
        return m_channelsButton;
    default:
        return nullptr;
    }
}

// Tabs -----------------------------------------------------------------------------------

void ConversationTab::buttonChatClicked()
{
    switchToTab(ChatsTab);
}

void ConversationTab::buttonChannelClicked()
{
    switchToTab(ChannelsTab);
}

void ConversationTab::buttonGroupClicked()
{
    switchToTab(GroupsTab);
}

void ConversationTab::buttonMergeClicked()
{
    switchToTab(MergedTab);
}

void ConversationTab::switchToTab(int tab)
{
    if (m_activeTab == tab)
        return;
    setActiveTab(tab);
    openTab(tab);
    emit clearSearchBarSignal();
}

void ConversationTab::chatTabSelected()
{
    buttonChatClicked();
}

void ConversationTab::groupTabSelected()
{
    buttonGroupClicked();
}

void ConversationTab::channelTabSelected()
{
    buttonChannelClicked();
}

void ConversationTab::altLeftPressed()
{
    switchToTab(nextTab(m_activeTab));
}

void ConversationTab::altrightPressed()
{
    switchToTab(previousTab(m_activeTab));
}

void ConversationTab::setActiveTab(int tab)
{
    m_activeTab = tab;
    for (int each = 0; each < kTabCount; ++each) {
        const bool active = each == tab;
        IconButtonUnreadCount *button = tabButton(each);
        button->setIconPath(QLatin1String(active ? kTabIcons[each].active : kTabIcons[each].plain));
        button->setRole(active ? QtMaterialRole::Primary : QtMaterialRole::Gray);
        button->setSelected(active);
    }
}

void ConversationTab::setActiveTabForType(int type)
{
    setActiveTab(type >= MergedTab && type <= ChannelsTab ? type : ChannelsTab);
}

void ConversationTab::openTab(int tab)
{
    refreshSelectionState();
    if (tab == ChatsTab)
        show();
    showTab(tab);
}

void ConversationTab::showTab(int tab)
{
    m_lastFilterTime = m_clock();
    if (m_notFoundLabel->isVisible())
        m_notFoundLabel->hide();
    filterConversations(tab);
    restoreTabSelection(tab);
}

// Requests -------------------------------------------------------------------------------

void ConversationTab::requestFilter()
{
    emit command(CMD_ConversationFilter, QVariant::fromValue(m_currentFilter));
}

void ConversationTab::filterConversations(int type)
{
    m_currentFilter.reset();
    m_currentFilter.setType(type);
    requestFilter();
}

void ConversationTab::searchConversations(const QString &text)
{
    const QString lowered = text.toLower();
    refreshSelectionState();
    if (m_activeTab >= MergedTab && m_activeTab <= ChannelsTab)
        requestSearch(m_activeTab, lowered);
}

void ConversationTab::requestSearch(int tab, const QString &text)
{
    m_currentFilter.reset();
    m_currentFilter.setSearchText(text);
    m_currentFilter.setType(tab);
    requestFilter();
}

void ConversationTab::scrollValueChanged(int value)
{
    if (value == m_scrollArea.verticalScrollBar()->maximum())
        scrolledToBottom();
}

void ConversationTab::scrolledToBottom()
{
    if (isPagingAllowed())
        requestNextPage();
}

bool ConversationTab::isPagingAllowed()
{
    const qint64 now = m_clock();
    const qint64 elapsed = now - m_lastFilterTime;
    if (elapsed >= kPagingGuardMs)
        return true;
    // The clock went back: start the guard again from now.
    if (elapsed < -kPagingGuardMs)
        m_lastFilterTime = now;
    return false;
}

void ConversationTab::requestNextPage()
{
    m_currentFilter.setOffset(listedCount());
    m_currentFilter.setCount(ConversationFilter::baseCount());
    requestFilter();
}

void ConversationTab::requestNextPageWhenViewNotFilled(const ConversationFilterResult &result)
{
    // A full page that leaves the list shorter than its view gives the user no scroll
    // range, so no arrival at the bottom could ever ask for more: ask now.
    if (!result.isFull() || result.size() == 0)
        return;
    // A page whose rows were all listed before adds nothing: asking again would repeat it.
    if (listedCount() < result.offset() + result.size())
        return;
    if (m_list->contentHeight() <= m_scrollArea.viewport()->height())
        requestNextPage();
}

// Answers --------------------------------------------------------------------------------

void ConversationTab::setConversationFilterResult(const ConversationFilterResult &result)
{
    if (!takesResult(result)) {
        // The core answers for the list it last heard of. An answer for another list means a
        // request from here crossed the core's own selection of a conversation: the tab shows
        // the selection's list, the core keeps the request's, and every later change the
        // core reports would be for a list not shown. Saying again which list is shown
        // brings the two together.
        if (result.type() != m_currentFilter.type() || result.searchText() != m_currentFilter.searchText())
            requestFilter();
        return;
    }
    applyFilterResults(result);
    requestNextPageWhenViewNotFilled(result);
}

bool ConversationTab::takesResult(const ConversationFilterResult &result)
{
    if (m_currentFilter.isEquivalent(result))
        return true;
    // The core runs its filter again from the top whenever the list changes. A page asked
    // for here while the core's selection of a conversation is on its way crosses it: the
    // tab then holds the selection's range and the core the page's, and none of the core's
    // runs would be equivalent again, so the list would stop following its conversations.
    // A run from the top of the same list reaching at least as far as the range held here
    // shows all of it: it is taken, and its range held from then on. A shorter one is an
    // older answer, which would cut the list the user has paged through.
    if (result.offset() != 0 || result.type() != m_currentFilter.type()
        || result.searchText() != m_currentFilter.searchText() || result.end() < m_currentFilter.end())
        return false;
    m_currentFilter = ConversationFilter(result.type(), 0, result.count(), result.searchText());
    return true;
}

void ConversationTab::filterAndSelect(const SelectiveConversationFilterResult &result)
{
    if (result.isEmpty() || result.selectId().isEmpty())
        return;
    m_currentFilter.setType(result.type());
    m_currentFilter.setOffset(result.offset());
    m_currentFilter.setCount(result.count());
    m_currentFilter.setSearchText(result.searchText());
    m_lastFilterTime = m_clock();
    applyFilterResults(result);
    // Marked before the entry opens: the opening clears a search standing in the bar, which
    // asks again for the marked tab's list, and a tab still marked from before the search
    // would fill the list with its rows under the newly marked one.
    setActiveTabForType(result.type());
    openAndShow(result.selectId(), Opener::Core);
}

void ConversationTab::tabUnreadCountChanged(const ConversationTabUnreadCount &counts)
{
    if (counts.count() < 0)
        return;
    IconButtonUnreadCount *button = tabButton(counts.type());
    if (!button)
        return;
    button->setUnreadCount(counts.count());
    if (counts.type() == MergedTab)
        emit updateTrayUnreadCount(counts.count(), true);
}

void ConversationTab::applyFilterResults(const ConversationFilterResult &result)
{
    // The column only notes where entries go; it places and shows the ones in view once, at
    // the end.
    hideNonListedWidgets(result);
    if (result.size() == 0 && result.offset() == 0) {
        m_notFoundLabel->show();
    } else {
        m_notFoundLabel->hide();
        addConversations(result.rows());
        placeFilterResults(result.offset(), result.conversationIds());
    }
    m_list->settle();
    update();
}

void ConversationTab::hideNonListedWidgets(const ConversationFilterResult &result)
{
    if (result.offset() != 0)
        return;
    const QStringList resultIds = result.conversationIds();
    const QSet<QString> listed(resultIds.cbegin(), resultIds.cend());
    // One pass over the column: taking the entries out one by one would move the rest of
    // the list for each.
    QVector<QWidget *> kept;
    kept.reserve(m_list->count());
    for (QWidget *row : m_list->rows()) {
        auto *entry = static_cast<ChatWidget *>(row);
        const Place place = m_places.value(entry, Place::None);
        if (place == Place::Top || listed.contains(entry->conversationId())) {
            kept.append(entry);
            continue;
        }
        m_places.remove(entry);
        --sectionCount(place);
    }
    m_list->setRows(kept);
}

void ConversationTab::placeFilterResults(int offset, const QStringList &ids)
{
    if (offset == 0)
        placeWholeList(ids);
    else {
        for (int i = 0; i < ids.size(); ++i) {
            if (ChatWidget *entry = liveEntry(ids.at(i)))
                placeChatWidget(offset + i, entry);
        }
    }
}

// A first page (everything hidden that it does not name) ends with each section in result
// order, whatever the sections held; the entries moved to the top and not named stay there.
void ConversationTab::placeWholeList(const QStringList &ids)
{
    QVector<QWidget *> pinned;
    QVector<QWidget *> unpinned;
    QSet<ChatWidget *> seen;
    // An id named twice ends where it was named last.
    for (int i = ids.size() - 1; i >= 0; --i) {
        ChatWidget *entry = liveEntry(ids.at(i));
        if (!entry || seen.contains(entry))
            continue;
        seen.insert(entry);
        (entry->isPinned() ? pinned : unpinned).append(entry);
    }
    std::reverse(pinned.begin(), pinned.end());
    std::reverse(unpinned.begin(), unpinned.end());
    QVector<QWidget *> rows;
    rows.reserve(m_topCount + pinned.size() + unpinned.size());
    for (int i = 0; i < m_topCount; ++i) {
        auto *entry = static_cast<ChatWidget *>(m_list->rowAt(i));
        if (!seen.contains(entry))
            rows.append(entry);
    }
    m_topCount = rows.size();
    for (QWidget *entry : qAsConst(pinned))
        m_places.insert(static_cast<ChatWidget *>(entry), Place::Pinned);
    for (QWidget *entry : qAsConst(unpinned))
        m_places.insert(static_cast<ChatWidget *>(entry), Place::Unpinned);
    m_pinnedCount = pinned.size();
    m_unpinnedCount = unpinned.size();
    m_list->setRows(rows + pinned + unpinned);
}

void ConversationTab::placeChatWidget(int index, ChatWidget *entry)
{
    const Place place = entry->isPinned() ? Place::Pinned : Place::Unpinned;
    takeOutOfList(entry);
    m_list->insertRow(sectionStart(place) + qMin(index, sectionCount(place)), entry);
    ++sectionCount(place);
    m_places.insert(entry, place);
}

void ConversationTab::takeOutOfList(ChatWidget *entry)
{
    const Place place = m_places.take(entry);
    if (place == Place::None)
        return;
    m_list->removeRow(entry);
    --sectionCount(place);
}

int ConversationTab::sectionStart(Place place) const
{
    switch (place) {
    case Place::Top:
        return 0;
    case Place::Pinned:
        return m_topCount;
    case Place::Unpinned:
        return m_topCount + m_pinnedCount;
    default:
        return -1;
    }
}

int &ConversationTab::sectionCount(Place place)
{
    switch (place) {
    case Place::Top:
        return m_topCount;
    case Place::Pinned:
        return m_pinnedCount;
    case Place::Unpinned:
        return m_unpinnedCount;
    default:
        m_unlistedCount = 0;
        return m_unlistedCount;
    }
}

QStringList ConversationTab::pinnedIds() const
{
    QStringList ids;
    for (int i = 0; i < m_pinnedCount; ++i)
        ids.append(static_cast<ChatWidget *>(m_list->rowAt(m_topCount + i))->conversationId());
    return ids;
}

QStringList ConversationTab::unpinnedIds() const
{
    QStringList ids;
    for (int i = 0; i < m_unpinnedCount; ++i)
        ids.append(static_cast<ChatWidget *>(m_list->rowAt(m_topCount + m_pinnedCount + i))->conversationId());
    return ids;
}

QStringList ConversationTab::listedIds() const
{
    return pinnedIds() + unpinnedIds();
}

// Entries --------------------------------------------------------------------------------

ChatWidget *ConversationTab::liveEntry(const QString &id)
{
    auto it = m_chatWidgets.find(id);
    if (it == m_chatWidgets.end())
        return nullptr;
    if (it.value().isNull()) {
        m_chatWidgets.erase(it);
        return nullptr;
    }
    return it.value();
}

bool ConversationTab::hasChatWidget(const QString &id)
{
    return liveEntry(id) != nullptr;
}

ChatWidget *ConversationTab::currentSelection() const
{
    return m_currentSelection;
}

ChatWidget *ConversationTab::chatWidget(const QString &id) const
{
    return m_chatWidgets.value(id);
}

void ConversationTab::addOrUpdateChatWidget(const ChatWidgetData &data)
{
    if (ChatWidget *entry = liveEntry(data.conversationId())) {
        entry->setChatWidgetData(data);
        return;
    }
    createChatWidget(data);
}

void ConversationTab::addConversations(const QList<ChatWidgetData> &list)
{
    for (const ChatWidgetData &data : list)
        addOrUpdateChatWidget(data);
}

void ConversationTab::setConversationList(const QList<ChatWidgetData> &list)
{
    addConversations(list);
}

void ConversationTab::conversationUpdated(const Conversation &conversation)
{
    // A known entry keeps its contact, group, channel or bot: the record carries only the
    // conversation, and replacing the row's data with it would blank title and avatar.
    ChatWidgetData data;
    if (ChatWidget *entry = liveEntry(conversation.id()))
        data = entry->chatWidgetData();
    data.setConversation(conversation);
    addOrUpdateChatWidget(data);
}

void ConversationTab::createChatWidget(const ChatWidgetData &data)
{
    if (ChatWidget *entry = newChatWidget(data))
        m_chatWidgets.insert(data.conversationId(), entry);
}

ChatWidget *ConversationTab::newChatWidget(const ChatWidgetData &data)
{
    if (hasChatWidget(data.conversationId()))
        return nullptr;
    auto *entry = new ChatWidget(m_list);
    entry->hide();
    entry->setFixedHeight(scale(kEntryHeight));
    entry->setRelay(&m_rowRelay);
    entry->setChatWidgetData(data);
    return entry;
}

void ConversationTab::channelCreated(const QString &id)
{
    moveToTop(id);
}

void ConversationTab::moveToTop(const QString &id)
{
    ChatWidget *entry = liveEntry(id);
    if (!entry)
        return;
    takeOutOfList(entry);
    m_list->insertRow(0, entry);
    ++m_topCount;
    m_places.insert(entry, Place::Top);
    m_list->settle();
}

void ConversationTab::removeEntry(const QString &id, const QList<QPointer<ChatWidget> *> &selections,
                                  bool announceFirst, bool announceLast)
{
    ChatWidget *entry = liveEntry(id);
    if (!entry)
        return;
    entry->setParent(nullptr);
    takeOutOfList(entry);
    for (QPointer<ChatWidget> *selection : selections) {
        if (*selection == entry)
            *selection = nullptr;
    }
    if (m_hoveredWidget == entry)
        m_hoveredWidget = nullptr;
    m_recentConversationIds.removeAll(id);
    if (announceFirst)
        emit showChatWindow(nullptr);
    delete entry;
    m_chatWidgets.remove(id);
    m_list->settle();
    if (announceLast)
        emit showChatWindow(nullptr);
}

void ConversationTab::removeSimpleChat(const QString &id)
{
    removeEntry(id, {&m_chatsSelection, &m_currentSelection}, true, false);
}

void ConversationTab::channelRemoved(const QString &id)
{
    removeEntry(id, {&m_channelsSelection, &m_currentSelection}, false, true);
}

void ConversationTab::groupRemoved(const QString &id)
{
    removeEntry(id, {&m_groupsSelection, &m_currentSelection}, false, true);
}

void ConversationTab::removeConversation(const QString &id)
{
    if (ChatWidget *entry = liveEntry(id))
        entry->setUpdatesEnabled(false);
    removeEntry(id, {&m_chatsSelection, &m_groupsSelection, &m_channelsSelection, &m_currentSelection}, false, false);
}

// Routing --------------------------------------------------------------------------------

void ConversationTab::setMembersInfo(const Members &members)
{
    if (ChatWidget *entry = liveEntry(members.requesterId()))
        entry->setMembersInfo(members);
}

void ConversationTab::messagePairAdded(const MessagePair &pair)
{
    if (ChatWidget *entry = liveEntry(pair.message().from()))
        entry->messagePairAdded(pair);
}

void ConversationTab::chatMessageResponse(const MessageReply &reply)
{
    if (ChatWidget *entry = liveEntry(reply.conversationId()))
        entry->chatMessageResponse(reply);
}

void ConversationTab::likesViewsResult(const LVReply &reply)
{
    if (ChatWidget *entry = liveEntry(reply.conversationId()))
        entry->likesViewsResult(reply);
}

void ConversationTab::messageStateChanged(const MessageStateChange &change)
{
    if (ChatWidget *entry = liveEntry(change.conversationId()))
        entry->messageStateChanged(change.messageId(), change.state());
}

void ConversationTab::groupDataUpdated(const GroupInfo &group)
{
    if (ChatWidget *entry = liveEntry(group.groupJID()))
        entry->groupDataUpdated(group);
}

void ConversationTab::muteStatusUpdated(const QString &conversationId, int muteStatus)
{
    if (ChatWidget *entry = liveEntry(conversationId))
        entry->muteStatusUpdated(conversationId, muteStatus);
}

void ConversationTab::unreadCountChanged(const UnreadCountChange &change)
{
    if (ChatWidget *entry = liveEntry(change.conversationId()))
        entry->unreadCountChanged(change);
}

void ConversationTab::setForwardInfo(const ForwardInfo &detail)
{
    if (ChatWidget *entry = liveEntry(detail.getChatId()))
        entry->setForwardInfo(detail);
}

void ConversationTab::changeComposingState(const QString &conversationId, bool composing)
{
    if (ChatWidget *entry = liveEntry(conversationId))
        entry->changeComposingState(composing);
}

void ConversationTab::resetChatWindow(const Conversation &conversation)
{
    if (ChatWidget *entry = liveEntry(conversation.id()))
        entry->resetChatWindow();
}

void ConversationTab::botRemoveKeyboard(const QString &conversationId)
{
    if (ChatWidget *entry = liveEntry(conversationId))
        entry->botRemoveKeyboard(conversationId);
}

void ConversationTab::simpleChatContactUpdated(const Contact &contact)
{
    if (ChatWidget *entry = liveEntry(contact.memberID()))
        entry->setSimpleChatContact(contact);
}

void ConversationTab::userBlocked(const Contact &contact)
{
    if (ChatWidget *entry = liveEntry(contact.memberID()))
        entry->userBlocked(contact);
}

void ConversationTab::messageAdded(const Message &message)
{
    if (ChatWidget *entry = liveEntry(message.from()))
        entry->messageAdded(message);
}

void ConversationTab::setDraftReplyMessage(const Message &message)
{
    if (ChatWidget *entry = liveEntry(message.from()))
        entry->setDraftReplyMessage(message);
}

void ConversationTab::channelDataUpdated(const ChannelInfo &channel)
{
    if (ChatWidget *entry = liveEntry(channel.channelID()))
        entry->channelDataUpdated(channel);
}

void ConversationTab::lastMessageDeleted(const Conversation &conversation)
{
    if (ChatWidget *entry = liveEntry(conversation.id()))
        entry->lastMessageDeleted(conversation);
}

void ConversationTab::deleteMessage(const Message &message)
{
    if (MessageDeletedMessage(message).isEmpty())
        return;
    if (ChatWidget *entry = liveEntry(message.getManagersChatIdForDeletedMessage()))
        entry->deleteMessage(message);
}

void ConversationTab::deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed)
{
    if (ChatWidget *entry = liveEntry(removed.channelId()))
        entry->deleteChannelMessage(removed);
}

void ConversationTab::setDraftMessage(const DraftMessage &draft)
{
    if (ChatWidget *entry = liveEntry(draft.conversationId()))
        entry->setDraftMessage(draft);
}

void ConversationTab::pinStatusUpdated(const UpdateConvPinStatusMessage &pin)
{
    if (pin.isEmpty())
        return;
    if (ChatWidget *entry = liveEntry(pin.conversationId()))
        entry->setPinned(pin.pinStatus());
}

void ConversationTab::botDataUpdated(const BotData &bot)
{
    if (ChatWidget *entry = liveEntry(bot.id()))
        entry->botDataUpdated(bot);
}

void ConversationTab::conversationCleared(const ConversationClearedMessage &cleared)
{
    if (ChatWidget *entry = liveEntry(cleared.conversationId()))
        entry->conversationCleared(cleared);
}

// Selection ------------------------------------------------------------------------------

void ConversationTab::setForwardState(bool state)
{
    m_forwardState = state;
}

void ConversationTab::chatWidgetClicked(ChatWidget *chatWidget)
{
    openChatWidget(chatWidget, Opener::User);
}

void ConversationTab::openChatWidget(ChatWidget *entry, Opener opener)
{
    if (m_forwardState) {
        if (m_currentSelection)
            m_currentSelection->exitChatWindowForwardState();
        if (entry) {
            ChatWindow *window = entry->chatWindow();
            const int role = window->channelRole();
            if (window->requestType() == MessageMajorType::ChannelChat
                && (role == MemberRole::None || role == MemberRole::Member || role == MemberRole::Visitor)) {
                PopUpWarning::showWarning(tr("_IsNotPossibleForwardMsg"), QLatin1String(kChannelForwardApplicator),
                                          true, PopUpWarning::OkButton);
                return;
            }
        }
    }
    if (!entry)
        return;
    emit chatWidgetClickedSignal();
    const QString id = entry->conversationId();
    m_recentConversationIds.removeOne(id);
    m_recentConversationIds.append(id);
    emit showChatWindow(entry->chatWindow());
    // A list the user cannot see (behind the app lock) marks nothing seen by itself.
    markSelected(entry, opener == Opener::User || (isActiveWindow() && isVisible()));
    if (m_recentConversationIds.size() > kKeptChatWindows) {
        const QString oldest = m_recentConversationIds.takeFirst();
        if (ChatWidget *released = liveEntry(oldest)) {
            released->deselect();
            forgetSelection(released);
            released->releaseChatWindow();
        }
    }
}

void ConversationTab::selectEntry(ChatWidget *entry, bool reportSeen)
{
    if (reportSeen)
        entry->select();
    else
        entry->selectWithoutSeen();
}

void ConversationTab::markSelected(ChatWidget *entry, bool reportSeen)
{
    QPointer<ChatWidget> *tabSlot = nullptr;
    switch (m_currentFilter.type()) {
    case ChatsTab:
        tabSlot = &m_chatsSelection;
        break;
    case GroupsTab:
        tabSlot = &m_groupsSelection;
        break;
    case ChannelsTab:
        tabSlot = &m_channelsSelection;
        break;
    case MergedTab:
        if (m_currentSelection)
            m_currentSelection->deselect();
        selectEntry(entry, reportSeen);
        m_currentSelection = entry;
        switch (entry->conversationType()) {
        case ConversationType::User:
            m_chatsSelection = entry;
            break;
        case ConversationType::Group:
            m_groupsSelection = entry;
            break;
        case ConversationType::Channel:
            m_channelsSelection = entry;
            break;
        default:
            break;
        }
        return;
    default:
        m_currentSelection = entry;
        return;
    }
    if (*tabSlot)
        (*tabSlot)->deselect();
    selectEntry(entry, reportSeen);
    *tabSlot = entry;
    m_currentSelection = entry;
}

void ConversationTab::forgetSelection(ChatWidget *entry)
{
    for (QPointer<ChatWidget> *slot : {&m_currentSelection, &m_groupsSelection, &m_channelsSelection}) {
        if (*slot == entry)
            *slot = nullptr;
    }
}

void ConversationTab::selectChat(const QString &id)
{
    openAndShow(id, Opener::User);
}

void ConversationTab::openAndShow(const QString &id, Opener opener)
{
    ChatWidget *entry = liveEntry(id);
    if (!entry)
        return;
    update();
    openChatWidget(entry, opener);
    ensureChatWidgetVisible(entry);
}

void ConversationTab::ensureChatWidgetVisible(ChatWidget *chatWidget)
{
    m_pendingVisibleWidget = chatWidget;
    QTimer::singleShot(kEnsureVisibleDelayMs, this, &ConversationTab::doEnsureChatWidgetVisible);
}

void ConversationTab::doEnsureChatWidgetVisible()
{
    if (m_pendingVisibleWidget)
        ensureEntryVisible(m_pendingVisibleWidget);
    m_pendingVisibleWidget = nullptr;
}

void ConversationTab::restoreTabSelection(int tab)
{
    if (m_forwardState)
        return;
    switch (tab) {
    case MergedTab:
        for (ChatWidget *entry : {m_groupsSelection.data(), m_channelsSelection.data(), m_chatsSelection.data()}) {
            if (entry)
                entry->deselect();
        }
        if (m_currentSelection)
            showRestored(m_currentSelection);
        return;
    case ChatsTab:
    case GroupsTab:
    case ChannelsTab: {
        m_currentSelection = tabSelection(tab);
        if (!m_currentSelection) {
            emit showChatWindow(nullptr);
            return;
        }
        for (int other : {ChatsTab, GroupsTab, ChannelsTab}) {
            if (ChatWidget *entry = tabSelection(other))
                entry->deselect();
        }
        showRestored(m_currentSelection);
        return;
    }
    default:
        return;
    }
}

// Selects a remembered entry again, in view, with its window shown.
void ConversationTab::showRestored(ChatWidget *entry)
{
    entry->select();
    ensureEntryVisible(entry);
    emit showChatWindow(entry->chatWindow());
}

ChatWidget *ConversationTab::hoveredWidget() const
{
    return m_hoveredWidget;
}

ChatWidget *ConversationTab::tabSelection(int tab) const
{
    switch (tab) {
    case ChatsTab:
        return m_chatsSelection;
    case GroupsTab:
        return m_groupsSelection;
    case ChannelsTab:
        return m_channelsSelection;
    default:
        return m_currentSelection;
    }
}

void ConversationTab::deselectLastSelect()
{
    for (QPointer<ChatWidget> *slot : {&m_currentSelection, &m_groupsSelection, &m_channelsSelection, &m_chatsSelection}) {
        if (*slot)
            (*slot)->deselect();
        *slot = nullptr;
    }
}

void ConversationTab::deselectChatWidget(ChatWindow *chatWindow)
{
    for (QPointer<ChatWidget> *slot : {&m_currentSelection, &m_groupsSelection, &m_channelsSelection, &m_chatsSelection}) {
        if (*slot && (*slot)->hasChatWindow() && (*slot)->chatWindow() == chatWindow) {
            (*slot)->deselect();
            *slot = nullptr;
        }
    }
}

void ConversationTab::stopChatWindowLoading(const QString &id)
{
    if (ChatWidget *entry = liveEntry(id))
        entry->hideLoadingSign();
}

// Cursor ---------------------------------------------------------------------------------

void ConversationTab::onChatWidgetMouseEnter(ChatWidget *chatWidget)
{
    if (m_hoveredWidget)
        m_hoveredWidget->clearHover();
    m_hoveredWidget = chatWidget;
}

void ConversationTab::refreshSelectionState()
{
    if (m_hoveredWidget)
        m_hoveredWidget->clearHover();
    m_hoveredWidget = nullptr;
}

int ConversationTab::listedCount() const
{
    return m_pinnedCount + m_unpinnedCount;
}

ChatWidget *ConversationTab::entryAt(int index) const
{
    if (index < 0 || index >= listedCount())
        return nullptr;
    return static_cast<ChatWidget *>(m_list->rowAt(m_topCount + index));
}

int ConversationTab::entryIndex(ChatWidget *entry) const
{
    if (!entry)
        return -1;
    const Place place = m_places.value(entry, Place::None);
    if (place != Place::Pinned && place != Place::Unpinned)
        return -1;
    return m_list->indexOf(entry) - m_topCount;
}

// The entry may lie out of view, where the column has not placed it: scrolled to by index.
void ConversationTab::ensureEntryVisible(ChatWidget *entry)
{
    m_list->ensureRowVisible(m_list->indexOf(entry), kEnsureVisibleMargin);
}

void ConversationTab::downKeyPressed()
{
    const int index = entryIndex(m_hoveredWidget);
    if (index == listedCount() - 1)
        return;
    if (index >= 0)
        entryAt(index)->clearHover();
    m_hoveredWidget = entryAt(index + 1);
    m_hoveredWidget->setHovered();
    ensureEntryVisible(m_hoveredWidget);
}

void ConversationTab::upKeyPressed()
{
    const int index = entryIndex(m_hoveredWidget);
    if (index <= 0)
        return;
    entryAt(index)->clearHover();
    m_hoveredWidget = entryAt(index - 1);
    m_hoveredWidget->setHovered();
    ensureEntryVisible(m_hoveredWidget);
}

// Enter opens the cursor's entry; while a search is typed without a cursor, the first found.
// A search that found nothing keeps its text, so that it can be mended; when the text is
// written as a public id (a channel or a bot the user does not follow yet is in no list),
// the service is asked for it and opens what it names, or says that it knows nothing.
void ConversationTab::enterPressed()
{
    const QString search = m_currentFilter.searchText();
    ChatWidget *chosen = m_hoveredWidget ? m_hoveredWidget.data() : (search.isEmpty() ? nullptr : entryAt(0));
    m_hoveredWidget = nullptr;
    if (chosen) {
        chatWidgetClicked(chosen);
    } else if (!search.isEmpty()) {
        const QString id = search.startsWith(kPublicIdMark) ? search.mid(1) : search;
        if (!id.isEmpty() && !ChannelIdText::hasInvalidCharacter(id))
            emit command(CMD_LookupForPreview, QVariant(id));
        return;
    }
    emit enterPressedActionComplete();
}

void ConversationTab::resizeEvent(QResizeEvent *event)
{
    m_list->setFixedWidth(width());
    QWidget::resizeEvent(event);
}
