#pragma once

#include "chat/ChatWindow.h"
#include "conversations/ChatWidgetRelay.h"
#include "kit/CustomScrollArea.h"
#include "model/command/Command.h"
#include "model/conversation/ConversationFilter.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class BotData;
class ChannelBulkMessageRemovedMessage;
class ChannelInfo;
class ChatWidget;
class ChatWidgetData;
class Contact;
class Conversation;
class ConversationClearedMessage;
class ConversationFilterResult;
class ConversationTabUnreadCount;
class ConversationTabWidgets;
class DraftMessage;
class GroupInfo;
class IconButtonUnreadCount;
class LVReply;
class Members;
class Message;
class ForwardInfo;
class MessagePair;
class MessageReply;
class MessageStateChange;
class QLabel;
class QVBoxLayout;
class RowColumn;
class SelectiveConversationFilterResult;
class UnreadCountChange;
class UpdateConvPinStatusMessage;

// The conversation list of the side panel: four filter buttons over a scroll area of one
// entry per conversation. It never orders or filters itself: it asks the core for pages of
// its current filter and lists the entries as the answers list them, in a column that shows
// only the entries in view. Owned by the side panel for the life of the main window; GUI
// thread.
class ConversationTab : public QWidget
{
    Q_OBJECT

public:
    // The filter tabs; also the filter types sent to the core.
    enum Tab { MergedTab = 0, ChatsTab = 1, GroupsTab = 2, ChannelsTab = 3 };
    // No page is asked for within this many milliseconds after a tab switch.
    static constexpr qint64 kPagingGuardMs = 500;

    explicit ConversationTab(QWidget *parent = nullptr);
    ~ConversationTab() override;

    // The server-corrected clock the paging guard reads; tests put in their own.
    void setClock(std::function<qint64()> clock);

    void filterConversations(int type);
    void searchConversations(const QString &text);
    void setConversationFilterResult(const ConversationFilterResult &result);
    void filterAndSelect(const SelectiveConversationFilterResult &result);
    void tabUnreadCountChanged(const ConversationTabUnreadCount &counts);

    void addOrUpdateChatWidget(const ChatWidgetData &data);
    void addConversations(const QList<ChatWidgetData> &list);
    void setConversationList(const QList<ChatWidgetData> &list);
    void conversationUpdated(const Conversation &conversation);
    void channelCreated(const QString &id);
    void moveToTop(const QString &id);
    void removeSimpleChat(const QString &id);
    void channelRemoved(const QString &id);
    void groupRemoved(const QString &id);
    void removeConversation(const QString &id);
    bool hasChatWidget(const QString &id);

    // Answers about one conversation, handed to its entry when it has one.
    void setMembersInfo(const Members &members);
    void messagePairAdded(const MessagePair &pair);
    void chatMessageResponse(const MessageReply &reply);
    void likesViewsResult(const LVReply &reply);
    void messageStateChanged(const MessageStateChange &change);
    void groupDataUpdated(const GroupInfo &group);
    void muteStatusUpdated(const QString &conversationId, int muteStatus);
    void unreadCountChanged(const UnreadCountChange &change);
    void setForwardInfo(const ForwardInfo &detail);
    void changeComposingState(const QString &conversationId, bool composing);
    void resetChatWindow(const Conversation &conversation);
    void botRemoveKeyboard(const QString &conversationId);
    void simpleChatContactUpdated(const Contact &contact);
    void userBlocked(const Contact &contact);
    void messageAdded(const Message &message);
    void setDraftReplyMessage(const Message &message);
    void channelDataUpdated(const ChannelInfo &channel);
    void lastMessageDeleted(const Conversation &conversation);
    void deleteMessage(const Message &message);
    void deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed);
    void setDraftMessage(const DraftMessage &draft);
    void pinStatusUpdated(const UpdateConvPinStatusMessage &pin);
    void botDataUpdated(const BotData &bot);
    void conversationCleared(const ConversationClearedMessage &cleared);

    void setForwardState(bool state);
    bool isForwardState() const { return m_forwardState; }
    void deselectLastSelect();
    void stopChatWindowLoading(const QString &id);

    int activeTab() const { return m_activeTab; }
    ConversationFilter currentFilter() const { return m_currentFilter; }
    IconButtonUnreadCount *tabButton(int tab) const;
    CustomScrollArea *scrollArea() { return &m_scrollArea; }
    QLabel *notFoundLabel() const { return m_notFoundLabel; }
    ChatWidget *chatWidget(const QString &id) const;
    // The conversation ids of the entries in the two sections, pinned first, top to bottom
    // (an entry moved to the top sits in neither).
    QStringList listedIds() const;
    QStringList pinnedIds() const;
    QStringList unpinnedIds() const;
    ChatWidget *currentSelection() const;
    // The entries selected last in the chats, groups and channels filters.
    ChatWidget *tabSelection(int tab) const;
    ChatWidget *hoveredWidget() const;
    // Ids of the entries opened last, oldest first; their windows are the ones kept.
    QStringList recentConversationIds() const { return m_recentConversationIds; }
    // Most entries that keep their chat window.
    static constexpr int kKeptChatWindows = 6;
    static constexpr int kEnsureVisibleDelayMs = 100;

signals:
    void command(Command command, QVariant request);
    void showChatWindow(ChatWindow *chatWindow);
    void forwardMessage(QList<Message> messages);
    void exitForwardState();
    void stickerClicked(QString packageId);
    void showContactProfile(Contact contact);
    void startMessaging(Contact contact);
    void wheelChanged();
    void escapePressed();
    void enterPressedActionComplete();
    void chatWidgetClickedSignal();
    void updateTrayUnreadCount(int sum, bool mute);
    void clearSearchBarSignal();

public slots:
    void buttonChatClicked();
    void buttonChannelClicked();
    void buttonGroupClicked();
    void buttonMergeClicked();
    void chatTabSelected();
    void groupTabSelected();
    void channelTabSelected();
    void altrightPressed();
    void altLeftPressed();
    void scrollValueChanged(int value);

    void chatWidgetClicked(ChatWidget *chatWidget);
    void selectChat(const QString &id);
    void ensureChatWidgetVisible(ChatWidget *chatWidget);
    void doEnsureChatWidgetVisible();
    void deselectChatWidget(ChatWindow *chatWindow);
    void onChatWidgetMouseEnter(ChatWidget *chatWidget);
    void refreshSelectionState();
    void upKeyPressed();
    void downKeyPressed();
    void enterPressed();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Place { None, Pinned, Unpinned, Top };

    void switchToTab(int tab);
    void setActiveTab(int tab);
    void setActiveTabForType(int type);
    void openTab(int tab);
    void showTab(int tab);
    void restoreTabSelection(int tab);
    void requestSearch(int tab, const QString &text);
    void requestFilter();
    void scrolledToBottom();
    bool isPagingAllowed();
    void requestNextPage();
    void requestNextPageWhenViewNotFilled(const ConversationFilterResult &result);

    // Whether an answer lists the tab's current filter; adopts the range of a run from the
    // top that covers it. An answer for another list asks again for the one shown.
    bool takesResult(const ConversationFilterResult &result);
    void applyFilterResults(const ConversationFilterResult &result);
    void hideNonListedWidgets(const ConversationFilterResult &result);
    void placeFilterResults(int offset, const QStringList &ids);
    void placeWholeList(const QStringList &ids);
    void placeChatWidget(int index, ChatWidget *entry);
    void takeOutOfList(ChatWidget *entry);
    // Where a section starts in the column, and how many entries it holds.
    int sectionStart(Place place) const;
    int &sectionCount(Place place);
    void ensureEntryVisible(ChatWidget *entry);

    void createChatWidget(const ChatWidgetData &data);
    ChatWidget *newChatWidget(const ChatWidgetData &data);
    ChatWidget *liveEntry(const QString &id);
    void removeEntry(const QString &id, const QList<QPointer<ChatWidget> *> &selections, bool announceFirst,
                     bool announceLast);
    // Who asked for an entry to open: the user reports the conversation seen at once, the
    // core's choice only while the main window is active.
    enum class Opener { User, Core };
    void openChatWidget(ChatWidget *entry, Opener opener);
    void openAndShow(const QString &id, Opener opener);
    void markSelected(ChatWidget *entry, bool reportSeen);
    void selectEntry(ChatWidget *entry, bool reportSeen);
    void forgetSelection(ChatWidget *entry);
    void showRestored(ChatWidget *entry);
    ChatWidget *entryAt(int index) const;
    int entryIndex(ChatWidget *entry) const;
    int listedCount() const;

    IconButtonUnreadCount *m_chatsButton = nullptr;
    IconButtonUnreadCount *m_channelsButton = nullptr;
    IconButtonUnreadCount *m_groupsButton = nullptr;
    IconButtonUnreadCount *m_mergedButton = nullptr;
    int m_activeTab = ChatsTab;
    ConversationTabWidgets *m_tabStrip = nullptr;
    ConversationFilter m_currentFilter;
    // What every row tells the list.
    ChatWidgetRelay m_rowRelay;
    CustomScrollArea m_scrollArea;
    // The entries moved to the top, then the pinned and the unpinned section.
    RowColumn *m_list = nullptr;
    int m_topCount = 0;
    int m_pinnedCount = 0;
    int m_unpinnedCount = 0;
    // Stands for the count of an entry listed nowhere.
    int m_unlistedCount = 0;
    bool m_forwardState = false;
    QVBoxLayout *m_tabLayout = nullptr;
    QHash<QString, QPointer<ChatWidget>> m_chatWidgets;
    // Where each listed entry sits, so placing a page needs no search of the sections.
    QHash<ChatWidget *, Place> m_places;
    QPointer<ChatWidget> m_groupsSelection;
    QPointer<ChatWidget> m_channelsSelection;
    QPointer<ChatWidget> m_chatsSelection;
    QPointer<ChatWidget> m_currentSelection;
    QPointer<ChatWidget> m_pendingVisibleWidget;
    QLabel *m_notFoundLabel = nullptr;
    qint64 m_lastFilterTime = 0;
    QStringList m_recentConversationIds;
    QPointer<ChatWidget> m_hoveredWidget;
    std::function<qint64()> m_clock;
};
