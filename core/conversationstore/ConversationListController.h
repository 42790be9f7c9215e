#pragma once

#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/ConversationFilter.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/SelectiveConversationFilterResult.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

// The rows of one conversation-list tab in display order: pinned rows first, then the
// others, each newest first. Cuts pages for filter requests, builds the answers that bring
// one conversation into view (also one without a row yet) and keeps the tab's unread sum.
// Owned by the conversation tab controller; core thread.
class ConversationListController : public QObject
{
    Q_OBJECT

public:
    // Tab kinds: 0 every conversation, 1 private chats, 2 groups, 3 channels and bots.
    enum TabKind { AllTab = 0, UserTab = 1, GroupTab = 2, ChannelTab = 3 };

    explicit ConversationListController(QObject *parent = nullptr);

    int type() const { return m_type; }
    bool acceptsType(int conversationType) const;
    bool holds(const QString &id) const { return m_data.contains(id); }
    int size() const { return m_data.size(); }

    // Replaces the whole content; with both id lists empty the order is rebuilt.
    void setChatWidgetDataList(const QHash<QString, ChatWidgetData> &rows, const QStringList &pinned,
                               const QStringList &others);
    void addChatWidgetData(const ChatWidgetData &row);
    bool removeChatWidgetData(const QString &id);
    // The held row takes the whole conversation and is placed again.
    void setConversation(const Conversation &conv);
    void updatePinStatus(const Conversation &conv);
    // The held row takes the whole conversation where it stands.
    void updateMuteStatus(const Conversation &conv);
    void updateLastMessageDeleted(const Conversation &conv);
    // The held row takes the unread count and the read position only.
    void updateUnreadCount(const Conversation &conv);
    void updateContact(const Contact &contact);
    void updateGroupInfo(const GroupInfo &info);
    void updateChannelInfo(const ChannelInfo &info);
    void updateBotData(const BotData &data);

    // One page of this tab; a filter of another tab is echoed without rows.
    ConversationFilterResult filterConversations(const ConversationFilter &filter) const;
    // Answers a cut of the list from the top to just past the held row; false otherwise.
    bool selectConversation(const QString &id);
    void filterTillIdAndSelect(const QString &id);
    bool appendResultsTillId(SelectiveConversationFilterResult &result, const QString &id) const;
    // Selects the row, held or shown alone until the store adds it.
    void viewChatWidget(const ChatWidgetData &row);
    void filterConversationsWithFakeConv(const ChatWidgetData &row);
    bool appendResultsWithFakeConv(SelectiveConversationFilterResult &result, const ChatWidgetData &row) const;
    void startMessaging(const Contact &contact);

    // Muted rows do not count; the sum stops once it reaches 100.
    int tabUnreadCount() const;
    void updateTabUnreadCount();

    // The display order, for tests and benchmarks.
    QStringList displayOrder() const { return m_pinnedIds + m_otherIds; }

signals:
    void simpleChatContactUpdated(Contact contact);
    void channelDataUpdated(ChannelInfo info);
    void groupDataUpdated(GroupInfo info);
    void botDataUpdated(BotData data);
    void tabUnreadCountChanged(ConversationTabUnreadCount ctuc);
    void filterAndSelect(SelectiveConversationFilterResult result);

protected:
    void setType(int type) { m_type = type; }

private:
    void sortConversations();
    void placeConversation(const QString &id);
    qint64 sortTime(const QString &id) const;
    // The held row of `id`, or null.
    ChatWidgetData *row(const QString &id);
    bool appendIfMatches(ConversationFilterResult &result, const QString &id, const QString &search) const;
    static bool matchesSearch(const ChatWidgetData &row, const QString &search);
    void appendHeld(ConversationFilterResult &result, const QString &id) const;
    // The row of an entity update, when this tab of `kinds` holds `id`.
    ChatWidgetData *entityRow(const QString &id, std::initializer_list<int> kinds);

    int m_type = AllTab;
    QHash<QString, ChatWidgetData> m_data;
    QStringList m_pinnedIds;
    QStringList m_otherIds;
};
