#pragma once

#include "conversationstore/AllConversationController.h"
#include "conversationstore/ChannelConversationController.h"
#include "conversationstore/GroupConversationController.h"
#include "conversationstore/UserConversationController.h"
#include "model/command/Command.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

// Stands between the conversation store and the interface's conversation list: keeps one
// ordered list per tab, answers the interface's page requests, tells it which row to
// select and keeps each tab's unread sum current. Owned by the conversation manager, which
// wires the store's signals to its slots; core thread, direct connections only.
class ConversationTabController : public QObject
{
    Q_OBJECT

public:
    explicit ConversationTabController(QObject *parent = nullptr);

    // A page of a tab; a filter asking for no rows is ignored.
    void filterConversations(const ConversationFilter &filter);
    // Selects the conversation in its typed tab (private chats, groups, channels).
    void selectConversation(const QString &id);
    void startMessaging(const Contact &contact);
    void viewBot(const BotData &data);
    // Entity records changed: answered once, when the merged tab holds the row.
    void simpleChatContactData(const Contact &contact);
    void channelData(const ChannelInfo &info);
    void botData(const BotData &data);
    void groupData(const GroupInfo &info);

    ConversationFilter currentFilter() const { return m_currentFilter; }

signals:
    void commandResponse(Command command, QVariant var);

public slots:
    // Only CMD_ConversationFilter is taken here.
    void processCommand(Command command, QVariant var);
    void cwdIntialList(QHash<QString, ChatWidgetData> initialList);
    void cwdUpdateList(QHash<QString, ChatWidgetData> updateData);
    void chatWidgetDataAdded(ChatWidgetData data);
    void chatWidgetDataAddedAndSelected(ChatWidgetData data);
    void conversationRemoved(QString id);
    void pinStatusChanged(Conversation conv);
    void muteStatusChanged(Conversation conv);
    void lastMessageChanged(Conversation conv);
    void lastMessageChangedByUser(Conversation conv);
    void lastMessageDeleted(Conversation conv);
    void unreadCountChanged(Conversation conv);
    void draftChanged(Conversation conv);
    void conversationBulkRemove(QStringList ids);

private slots:
    void simpleChatContactUpdated(Contact contact);
    void channelDataUpdated(ChannelInfo info);
    void groupDataUpdated(GroupInfo info);
    void botDataUpdated(BotData data);
    void tabUnreadCountChanged(ConversationTabUnreadCount ctuc);
    void filterAndSelect(SelectiveConversationFilterResult result);

private:
    // Every change goes to the lists in this order: private chats, groups, channels, merged.
    std::array<ConversationListController *, 4> lists();
    // Private chats, groups, channels: where a selection lands.
    std::array<ConversationListController *, 3> typedLists();
    // The list of a tab kind; null for any other value.
    ConversationListController *listOfKind(int kind);
    // The list that shows conversations of that type; null for any other type.
    ConversationListController *typedListOf(int conversationType);
    void distribute(const QHash<QString, ChatWidgetData> &rows);
    void applyCurrentFilter();
    // The rows from the top to the end of the current page, in their new order.
    void applyEquivalentCurrentFilter();
    void setConversation(const Conversation &conv);
    bool removeFromLists(const QString &id);
    void respondConversationRemoved(const QString &id);
    void answer(Command command, const QVariant &payload);

    AllConversationController m_all;
    UserConversationController m_users;
    GroupConversationController m_groups;
    ChannelConversationController m_channels;
    ConversationFilter m_currentFilter;
};
