#pragma once

#include "conversations/ConversationTab.h"
#include "model/command/Command.h"

#include <QHash>
#include <QList>
#include <QPropertyAnimation>
#include <QString>
#include <QVariant>
#include <QWidget>

class ChooseRecipientWidget;
class ConnectionStatusWidget;
class ConversationMuteStatusUpdate;
class MarketWidget;
class Setting;
class QVBoxLayout;
class SidePanelFooter;
class SidePanelHeader;
class SlidingStackedWidget;
class UpdateAvailable;

// The column of the main window that lists conversations: header, the tab area (conversations,
// market, settings), footer, the connection strip that slides up over the tab area while the
// chat server is not connected, the forward-recipient bar and the update bar. It takes every
// answer of the core meant for the list and the contacts and hands it on. One per main
// window, its child; GUI thread.
class SidePanel : public QWidget
{
    Q_OBJECT

public:
    enum Page { ChatPage = 0, MarketPage = 1, SettingPage = 2 };
    enum ChatServerState { Loading = 0, Disconnected = 1, Connecting = 2, Connected = 3 };
    static constexpr int kStripSlideMs = 500;
    static constexpr int kCreatedChannelDelayMs = 200;

    explicit SidePanel(QWidget *parent = nullptr);

    bool isForwardState() const { return m_forwardState; }
    bool isSearchBarEmpty() const;
    void focusOnSearchInput();
    void clearSearchbarAndFocus();
    void showWebsiteUpdateMark();
    void showUpdateAvailable(const QString &appVersion, bool forceUpdate, const QString &description);
    void deselectChatWidget(ChatWindow *chatWindow);

    // Answer forwarders: one per answer of the core, the payload already out of its QVariant.
    void addContact(const Contact &contact);
    void removeContact(const QString &memberId);
    void userBlocked(const Contact &contact);
    void setContactList(const QHash<QString, Contact> &contacts);
    void setMembersInfo(const Members &members);
    void channelCreated(const QString &id);
    void channelDataUpdated(const ChannelInfo &channel);
    void addConversations(const QList<ChatWidgetData> &list);
    void channelRemoved(const QString &id);
    void chatMessageResponse(const MessageReply &reply);
    void deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed);
    void messageAdded(const Message &message);
    void messagePairAdded(const MessagePair &pair);
    void messageStateChanged(const MessageStateChange &change);
    void removeSimpleChat(const QString &id);
    void unreadCountChanged(const UnreadCountChange &change);
    void simpleChatContactUpdated(const Contact &contact);
    void simpleChatAdded(const ChatWidgetData &data);
    void deleteMessage(const Message &message);
    void changeComposingState(const QString &conversationId, bool composing);
    void groupDataUpdated(const GroupInfo &group);
    void groupRemoved(const QString &id);
    void lastMessageDeleted(const Conversation &conversation);
    void conversationUpdated(const Conversation &conversation);
    void removeConversation(const QString &id);
    void pinStatusUpdated(const UpdateConvPinStatusMessage &pin);
    void muteStatusUpdated(const ConversationMuteStatusUpdate &update);
    void setConversationList(const QList<ChatWidgetData> &list);
    void setConversationFilterResult(const ConversationFilterResult &result);
    void filterAndSelect(const SelectiveConversationFilterResult &result);
    void tabUnreadCountChanged(const ConversationTabUnreadCount &counts);
    void conversationCleared(const ConversationClearedMessage &cleared);
    void botDataUpdated(const BotData &bot);
    void botRemoveKeyboard(const QString &id);
    void likesViewsResult(const LVReply &reply);
    void chatServerStateChanged(int state);
    void resetChatWindow(const Conversation &conversation);
    void setForwardInfo(const ForwardInfo &detail);
    void setDraftMessage(const DraftMessage &draft);
    void setDraftReplyMessage(const Message &message);

    ConversationTab *conversationTab() { return &m_conversationTab; }
    SidePanelHeader *header() const { return m_header; }
    SidePanelFooter *footer() const { return m_footer; }
    SlidingStackedWidget *tabArea() const { return m_tabArea; }
    // Made on first use: the first showing of their tab, an answer for them, or this call.
    MarketWidget *marketPage();
    Setting *settingPage();
    ChooseRecipientWidget *recipientBar() const { return m_recipientBar; }
    UpdateAvailable *updateBar() const { return m_updateBar; }
    ConnectionStatusWidget *connectionStrip() const { return m_connectionStrip; }
    QList<Message> forwardList() const { return m_forwardList; }

signals:
    void command(Command command, QVariant request);
    void menuClicked();
    void lockPressed();
    void escapePressed();
    void showChatWindow(ChatWindow *chatwindow);
    void showContactProfile(Contact contact);
    void stickerClicked(QString packageId);
    void wheelChanged();
    void chatWidgetClickedSignal();
    void forwardMessageSignal();
    void exitForwardState();
    void updateTrayUnreadCount(int sum, bool mute);
    void updateApp();

public slots:
    void processResponse(Command command, QVariant response);
    void showChattab();
    void showMarketTab();
    void showSettingTab();
    void selectAndShowSettingTab();
    void showSearchResult(const QString &str);
    void startMessaging(const Contact &c);
    void forwardMessage(const QList<Message> &msgList);
    void setForwardMsgInChatWindow(ChatWindow *chatwindow);
    void onExitForwardState();
    void clearForwardState();
    void showChooseRecipientWidget();
    void hideChooseRecipientWidget();
    void setWindowMode(int mode);
    void deselectLastSelect();
    void lockIconState(bool state);
    void selectCreatedChannel();
    void sidePanelRaised(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showConnectionStatus();
    QRect stripRestingGeometry() const;
    // Puts a page made late in its stand-in's place in the tab area.
    void placePage(Page page, QWidget *widget);

    MarketWidget *m_marketPage = nullptr;
    Setting *m_settingPage = nullptr;
    // The own profile answered before the settings page was made; invalid otherwise.
    QVariant m_ownProfile;
    QVBoxLayout *m_mainLayout;
    int m_windowMode = 0;
    ConversationTab m_conversationTab;
    SlidingStackedWidget *m_tabArea;
    SidePanelHeader *m_header;
    SidePanelFooter *m_footer;
    QList<Message> m_forwardList;
    bool m_forwardState = false;
    ChooseRecipientWidget *m_recipientBar;
    UpdateAvailable *m_updateBar = nullptr;
    ConnectionStatusWidget *m_connectionStrip;
    QPropertyAnimation m_stripAnimation;
    QString m_createdChannelId;
};
