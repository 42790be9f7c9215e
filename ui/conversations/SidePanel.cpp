/*
 * Builds the side column and routes traffic through it: the core's answers go down to the
 * conversation list, the contact tab or the market and settings pages, and the pages' requests
 * come back up as command signals that the panel re-emits. A forward is a small state kept here
 * and mirrored in the list: forwardMessage starts it, the next chat window the list reports takes
 * the messages, and clearForwardState drops it. The market and settings pages are made on first
 * use, so showing one goes through marketPage() or settingPage() first. The connection strip lies
 * outside the layout and is placed by hand.
 */
#include "conversations/SidePanel.h"

#include "appearance/Setting.h"
#include "contacts/ContactTab.h"
#include "conversations/ChooseRecipientWidget.h"
#include "conversations/ConnectionStatusWidget.h"
#include "conversations/SidePanelFooter.h"
#include "conversations/SidePanelHeader.h"
#include "kit/LanguageManager.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "market/MarketWidget.h"
#include "media/MusicPlayerWidget.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/ConversationType.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"
#include "updater/UpdateAvailable.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char kBackgroundColor[] = "recycler_view_background_color";
const char kBorderColor[] = "chatpage_right_border_line_color";
const int kTabSlideMs = 300;
// The settings page reads the preferences once the slide to it is under way.
const int kSettingOpenDelayMs = 100;
} // namespace

SidePanel::SidePanel(QWidget *parent)
    : QWidget(parent)
    , m_mainLayout(new QVBoxLayout)
{
    setObjectName(QStringLiteral("SidePanel"));
    m_mainLayout->setSpacing(0);
    if (LanguageManager::instance()->language() == LanguageManager::English)
        m_mainLayout->setContentsMargins(0, 0, 1, 0);
    else
        m_mainLayout->setContentsMargins(1, 0, 0, 0);
    setLayout(m_mainLayout);

    m_header = new SidePanelHeader(this);
    connect(m_header, &SidePanelHeader::menuClicked, this, &SidePanel::menuClicked);
    connect(m_header, &SidePanelHeader::lockPressed, this, &SidePanel::lockPressed);
    connect(m_header, &SidePanelHeader::escapePressed, this, &SidePanel::escapePressed);
    // Keys reported by the header go straight to the list, so arrows and Enter move through the
    // conversations while the user types a search. The list is a member, so it is already
    // constructed here although it gets its parent further down.
    connect(m_header, &SidePanelHeader::downKeyPressed, &m_conversationTab, &ConversationTab::downKeyPressed);
    connect(m_header, &SidePanelHeader::upKeyPressed, &m_conversationTab, &ConversationTab::upKeyPressed);
    connect(m_header, &SidePanelHeader::enterPressed, &m_conversationTab, &ConversationTab::enterPressed);
    connect(m_header, &SidePanelHeader::altrightPressed, &m_conversationTab, &ConversationTab::altrightPressed);
    connect(m_header, &SidePanelHeader::altLeftPressed, &m_conversationTab, &ConversationTab::altLeftPressed);
    connect(m_header, &SidePanelHeader::showSearchResult, this, &SidePanel::showSearchResult);
    // Opening an entry by key or by click empties the search bar through these signals of the
    // list. showSearchResult blocks them while it switches tabs, because they would wipe the text
    // it is about to search for.
    connect(&m_conversationTab, &ConversationTab::enterPressedActionComplete, m_header, &SidePanelHeader::clearSearchbar);
    connect(&m_conversationTab, &ConversationTab::chatWidgetClickedSignal, m_header, &SidePanelHeader::clearSearchbar);
    connect(&m_conversationTab, &ConversationTab::clearSearchBarSignal, m_header,
            &SidePanelHeader::clearSearchbarAndFocus);

    m_recipientBar = new ChooseRecipientWidget(this);
    connect(m_recipientBar, &ChooseRecipientWidget::exitForwardState, this, &SidePanel::onExitForwardState);
    m_recipientBar->hide();
    // Added before the header, so the bar sits at the top of the column. A hidden widget takes no
    // room in a box layout, so the header moves up while no forward is going on.
    m_mainLayout->addWidget(m_recipientBar);

    // The list is a member, not a heap object. Members are destroyed before the QWidget base
    // deletes its children, and a dying widget takes itself off its parent, so the parent link
    // does not lead to a second delete.
    m_conversationTab.setParent(this);
    m_conversationTab.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_conversationTab, &ConversationTab::command, this, &SidePanel::command);
    // Detours through setForwardMsgInChatWindow instead of relaying the signal directly, so that
    // messages waiting to be forwarded are in the window before anyone outside is told to show it.
    connect(&m_conversationTab, &ConversationTab::showChatWindow, this, &SidePanel::setForwardMsgInChatWindow);
    // Connected before the relay on the next line, and slots run in the order of connection:
    // whoever receives forwardMessageSignal already finds isForwardState() true and forwardList()
    // filled.
    connect(&m_conversationTab, &ConversationTab::forwardMessage, this, &SidePanel::forwardMessage);
    connect(&m_conversationTab, &ConversationTab::forwardMessage, this, &SidePanel::forwardMessageSignal);
    connect(&m_conversationTab, &ConversationTab::exitForwardState, this, &SidePanel::onExitForwardState);
    connect(&m_conversationTab, &ConversationTab::startMessaging, this, &SidePanel::startMessaging);
    connect(&m_conversationTab, &ConversationTab::stickerClicked, this, &SidePanel::stickerClicked);
    connect(&m_conversationTab, &ConversationTab::showContactProfile, this, &SidePanel::showContactProfile);
    connect(&m_conversationTab, &ConversationTab::wheelChanged, this, &SidePanel::wheelChanged);
    connect(&m_conversationTab, &ConversationTab::escapePressed, this, &SidePanel::escapePressed);
    connect(&m_conversationTab, &ConversationTab::chatWidgetClickedSignal, this, &SidePanel::chatWidgetClickedSignal);
    connect(&m_conversationTab, &ConversationTab::updateTrayUnreadCount, this, &SidePanel::updateTrayUnreadCount);

    // Not added to any layout: showConnectionStatus and resizeEvent set its geometry, and the
    // animation below drives the same property. Putting it in the layout would make the two fight
    // over its position.
    m_connectionStrip = new ConnectionStatusWidget(this);
    m_connectionStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_connectionStrip->hide();
    m_stripAnimation.setTargetObject(m_connectionStrip);
    m_stripAnimation.setPropertyName("geometry");
    m_stripAnimation.setDuration(kStripSlideMs);
    m_stripAnimation.setEasingCurve(QEasingCurve::OutExpo);

    m_footer = new SidePanelFooter(this);
    connect(m_footer, &SidePanelFooter::showChatTab, this, &SidePanel::showChattab);
    connect(m_footer, &SidePanelFooter::showMarketTab, this, &SidePanel::showMarketTab);
    connect(m_footer, &SidePanelFooter::showSettingTab, this, &SidePanel::showSettingTab);

    m_tabArea = new SlidingStackedWidget(this);
    m_tabArea->setSpeed(kTabSlideMs);
    m_tabArea->setAnimation(QEasingCurve::OutQuad);
    // The market and settings pages are made when first needed (most of the first window's
    // build otherwise); empty stand-ins keep their places in the tab area until then.
    m_tabArea->addWidget(&m_conversationTab);
    // The order of these three calls has to match the Page enum, whose values serve as indexes in
    // placePage and setCurrentIndex: list 0, market 1, settings 2.
    m_tabArea->addWidget(new QWidget(m_tabArea));
    m_tabArea->addWidget(new QWidget(m_tabArea));
    m_tabArea->setCurrentIndex(ChatPage);
    // From top to bottom the column now reads recipient bar, header, tab area, footer. Later
    // additions go to the ends: the music player is inserted at index 0 and the update bar is
    // appended below the footer.
    m_mainLayout->addWidget(m_header);
    m_mainLayout->addWidget(m_tabArea);
    m_mainLayout->addWidget(m_footer);
}

// Tabs -----------------------------------------------------------------------------------

void SidePanel::placePage(Page page, QWidget *widget)
{
    // Taking a widget out of a stacked widget does not delete it, hence the explicit delete. The
    // page goes in at the index just vacated, so the other pages keep the indexes the Page enum
    // gives them.
    QWidget *standIn = m_tabArea->widget(page);
    m_tabArea->removeWidget(standIn);
    delete standIn;
    m_tabArea->insertWidget(page, widget);
}

// Makes the page on the first call and returns the same one afterwards. m_marketPage is null until
// then, so code that needs the page calls this instead of reading the field.
MarketWidget *SidePanel::marketPage()
{
    if (!m_marketPage) {
        m_marketPage = new MarketWidget(this);
        connect(m_marketPage, qOverload<Command, QVariant>(&MarketWidget::command), this, &SidePanel::command,
                Qt::UniqueConnection);
        placePage(MarketPage, m_marketPage);
    }
    return m_marketPage;
}

Setting *SidePanel::settingPage()
{
    if (!m_settingPage) {
        m_settingPage = new Setting(this);
        connect(m_settingPage, &Setting::command, this, &SidePanel::command, Qt::UniqueConnection);
        connect(m_settingPage, &Setting::lockIconState, this, &SidePanel::lockIconState);
        placePage(SettingPage, m_settingPage);
        // The own profile answered before the page existed.
        if (m_ownProfile.isValid())
            m_settingPage->processResponse(CMD_GetMyProfile, m_ownProfile);
        // From now on processResponse finds m_settingPage set and hands profiles directly to it,
        // so the stored copy has done its work. Clearing an already invalid QVariant changes
        // nothing.
        m_ownProfile.clear();
    }
    return m_settingPage;
}

// Sorts answers by the page they belong to. Market answers create the market page if need be, even
// when the user has not opened it; settings answers never create theirs: the profile is stored for
// later and the rest are dropped.
void SidePanel::processResponse(Command command, QVariant response)
{
    switch (command) {
    case CMD_GetLanding:
    case CMD_GetCategoryItems:
    case CMD_LandingUnchanged:
        marketPage()->processResponse(command, response);
        break;
    case CMD_ShowMarket:
        marketPage();
        m_footer->setCurrentTab(SidePanelFooter::MarketTab);
        m_tabArea->setCurrentIndex(MarketPage);
        break;
    case CMD_GetMyProfile:
        // Kept for the settings page until it is made: only the latest profile shows.
        if (m_settingPage)
            m_settingPage->processResponse(command, response);
        else
            m_ownProfile = response;
        break;
    case CMD_SetProfile:
    case CMD_GetKelvaniId:
    case CMD_ActiveSessions:
    case CMD_DeactivateSession:
        // Answers to the page's own popups, which do not exist before the page.
        if (m_settingPage)
            m_settingPage->processResponse(command, response);
        break;
    default:
        // Every other answer is not the panel's.
        break;
    }
}

void SidePanel::showChattab()
{
    m_tabArea->setCurrentIndex(ChatPage);
}

void SidePanel::showMarketTab()
{
    // A default landing is requested at each showing, not just when the page is made. The call
    // also puts the page in place before the tab area turns to it.
    marketPage()->requestDefaultLanding();
    m_tabArea->setCurrentIndex(MarketPage);
}

void SidePanel::showSettingTab()
{
    settingPage();
    m_tabArea->setCurrentIndex(SettingPage);
    // m_settingPage is non-null here because settingPage() has just run. It is also the timer's
    // context object, so the call is dropped if the page is destroyed within the 100 ms.
    QTimer::singleShot(kSettingOpenDelayMs, m_settingPage, &Setting::aboutToOpen);
}

void SidePanel::selectAndShowSettingTab()
{
    m_footer->settingTabSelected();
}

void SidePanel::showSearchResult(const QString &str)
{
    if (m_footer->currentTab() != SidePanelFooter::ChatTab) {
        // The switch alone would clear the search bar, wiping the text being handled here,
        // and ask for the unsearched list that the search below replaces: it stays quiet.
        const QSignalBlocker noClearing(&m_conversationTab);
        // Only the list's signals are held back. The footer stays unblocked, so its showChatTab
        // signal can still reach showChattab and turn the tab area.
        m_conversationTab.buttonMergeClicked();
        m_footer->chatTabSelected();
    }
    // Runs after the blocker has gone out of scope. The list sends its requests to the core as
    // command signals, so a search made inside the block above would never leave the panel.
    m_conversationTab.searchConversations(str);
}

// Forwarding -----------------------------------------------------------------------------

void SidePanel::forwardMessage(const QList<Message> &msgList)
{
    // Starts a forward, or replaces the messages of one still waiting for its recipient. The state
    // is set before the footer is touched, so anything the tab switch sets off already sees a
    // forward under way.
    m_forwardState = true;
    m_forwardList = msgList;
    // The recipient is chosen among the chats: a forward started on the market or the
    // settings page (a channel previewed from the market) brings the list of chats back.
    if (m_footer->currentTab() != SidePanelFooter::ChatTab)
        m_footer->chatTabSelected();
    m_conversationTab.setForwardState(true);
    // In other window modes the bar stays hidden and the forward still counts. If the mode returns
    // to 0 while m_forwardState holds, setWindowMode shows the bar then.
    if (m_windowMode == 0)
        showChooseRecipientWidget();
}

void SidePanel::setForwardMsgInChatWindow(ChatWindow *chatwindow)
{
    // Works once per forward: the first window reported takes the messages and ends the state, so
    // windows opened afterwards pass through untouched. A null window is passed on as well, just
    // without messages.
    if (m_forwardState) {
        // The list stays here until the next forward or the end of the forward state.
        if (chatwindow)
            chatwindow->setForwardMessages(m_forwardList);
        m_forwardState = false;
        m_conversationTab.setForwardState(false);
    }
    emit showChatWindow(chatwindow);
}

void SidePanel::onExitForwardState()
{
    // Emitted before the state is cleared, so directly connected receivers can still read
    // isForwardState() and forwardList(). Code that wants to end a forward without this signal
    // calls clearForwardState instead.
    emit exitForwardState();
    clearForwardState();
}

void SidePanel::clearForwardState()
{
    m_forwardState = false;
    m_forwardList.clear();
    m_conversationTab.setForwardState(false);
    hideChooseRecipientWidget();
}

void SidePanel::showChooseRecipientWidget()
{
    m_recipientBar->show();
}

void SidePanel::hideChooseRecipientWidget()
{
    m_recipientBar->hide();
}

void SidePanel::setWindowMode(int mode)
{
    m_windowMode = mode;
    // Both conditions are needed: in mode 0 without a forward the bar stays hidden, and leaving
    // mode 0 during a forward hides it without ending the forward.
    m_recipientBar->setVisible(mode == 0 && m_forwardState);
}

// Header, selection and bars --------------------------------------------------------------

bool SidePanel::isSearchBarEmpty() const
{
    return m_header->isSearchEmpty();
}

void SidePanel::focusOnSearchInput()
{
    m_header->focusOnSearchInput();
}

void SidePanel::clearSearchbarAndFocus()
{
    m_header->clearSearchbarAndFocus();
}

void SidePanel::showWebsiteUpdateMark()
{
    m_header->showUpdateMark();
}

void SidePanel::lockIconState(bool state)
{
    m_header->lockIconState(state);
}

void SidePanel::deselectLastSelect()
{
    m_conversationTab.deselectLastSelect();
}

void SidePanel::deselectChatWidget(ChatWindow *chatWindow)
{
    m_conversationTab.deselectChatWidget(chatWindow);
}

void SidePanel::startMessaging(const Contact &c)
{
    // A contact without an entry gets a minimal one: an empty user conversation whose id is the
    // member id, the same id selectChat looks for below. It has to be added first, since
    // selectChat receives nothing but that id.
    if (!m_conversationTab.hasChatWidget(c.memberID())) {
        Conversation conversation;
        conversation.setId(c.memberID());
        conversation.setType(ConversationType::User);
        conversation.setUnreadCount(0);
        ChatWidgetData data;
        data.setConversation(conversation);
        data.setContact(c);
        m_conversationTab.addOrUpdateChatWidget(data);
    }
    m_conversationTab.buttonChatClicked();
    m_conversationTab.selectChat(c.memberID());
}

void SidePanel::channelCreated(const QString &id)
{
    m_conversationTab.channelCreated(id);
    // Kept in a field because the delayed slot takes no argument. The panel is the timer's
    // context, so nothing fires once it has been destroyed.
    m_createdChannelId = id;
    QTimer::singleShot(kCreatedChannelDelayMs, this, &SidePanel::selectCreatedChannel);
}

void SidePanel::selectCreatedChannel()
{
    // The channels filter is brought up before the channel is selected, and loading is stopped
    // last, once the selection has had its chance to open the chat window.
    m_conversationTab.buttonChannelClicked();
    m_conversationTab.selectChat(m_createdChannelId);
    m_conversationTab.stopChatWindowLoading(m_createdChannelId);
    m_createdChannelId.clear();
}

void SidePanel::chatServerStateChanged(int state)
{
    // States 0 to 2 bring the strip up, 3 takes it away, and other values leave its visibility
    // alone; the strip is told the state in each case. Going 0, 1, 2 slides it in once, because it
    // is no longer hidden at the second change. isHidden() tests the strip's own flag, whereas
    // isVisible() would also be false while the panel itself is not on screen and would restart
    // the slide.
    if (state >= Loading && state < Connected) {
        if (m_connectionStrip->isHidden())
            showConnectionStatus();
    } else if (state == Connected) {
        // Ends a slide still under way, so the animation does not go on moving a strip that is no
        // longer shown.
        m_stripAnimation.stop();
        m_connectionStrip->hide();
    }
    m_connectionStrip->xmppStateChanged(ConnectionState(state));
}

void SidePanel::showConnectionStatus()
{
    m_connectionStrip->show();
    // The strip overlaps its siblings instead of having a place of its own, so it must be on top
    // of them to be seen.
    m_connectionStrip->raise();
    const QRect resting = stripRestingGeometry();
    m_stripAnimation.stop();
    // Starts just below the panel's lower edge and rises past the footer. With a panel 600 high, a
    // footer of 50 and a strip of 30, y runs from 600 to 520 in 500 ms.
    m_stripAnimation.setStartValue(QRect(0, height(), width(), resting.height()));
    m_stripAnimation.setEndValue(resting);
    m_stripAnimation.start();
}

QRect SidePanel::stripRestingGeometry() const
{
    const int stripHeight = m_connectionStrip->height();
    // Full width, with the strip's lower edge on the footer's upper edge. It depends on the
    // present sizes, so it is worked out anew for each slide and each resize.
    return QRect(0, height() - m_footer->height() - stripHeight, width(), stripHeight);
}

void SidePanel::showUpdateAvailable(const QString &appVersion, bool forceUpdate, const QString &description)
{
    // Made and connected once, then reused, so a repeated notice changes the text of the same bar
    // and updateApp is not emitted twice for one click.
    if (!m_updateBar) {
        m_updateBar = new UpdateAvailable(this);
        connect(m_updateBar, &UpdateAvailable::updateApp, this, &SidePanel::updateApp);
    }
    // Removing and adding again moves the bar back to the end of the layout. On the first call it
    // is not in the layout yet, and removeWidget then does nothing to the others.
    m_mainLayout->removeWidget(m_updateBar);
    m_mainLayout->addWidget(m_updateBar);
    m_updateBar->setUpdateInfo(appVersion, forceUpdate, description);
    m_updateBar->show();
}

void SidePanel::sidePanelRaised(bool value)
{
    // The player is a single shared widget, and inserting it here makes it the panel's child,
    // taking it from wherever it was. With false nothing happens: it stays until another place
    // claims it.
    if (value)
        m_mainLayout->insertWidget(0, MusicPlayerWidget::instance());
}

void SidePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ThemeHandler *theme = ThemeHandler::instance();
    painter.fillRect(rect(), theme->getColor(QLatin1String(kBackgroundColor)));
    painter.setPen(QPen(theme->getColor(QLatin1String(kBorderColor)), 1));
    const int x = LanguageManager::instance()->language() == LanguageManager::English ? width() : 0;
    painter.drawLine(x, 0, x, height());
}

void SidePanel::resizeEvent(QResizeEvent *event)
{
    // No layout moves the strip, so it has to follow the new size here. A slide in progress is cut
    // short, since its end rectangle was computed for the old size; the strip jumps to its resting
    // place.
    if (m_connectionStrip->isVisible()) {
        m_stripAnimation.stop();
        m_connectionStrip->setGeometry(stripRestingGeometry());
    }
    QWidget::resizeEvent(event);
}

// Answer forwarders ------------------------------------------------------------------------

void SidePanel::addContact(const Contact &contact)
{
    // Contacts live in the shared ContactTab, which is not one of the pages in the tab area, so
    // these three calls bypass the conversation list.
    ContactTab::instance()->addContact(contact);
}

void SidePanel::removeContact(const QString &memberId)
{
    ContactTab::instance()->removeContact(memberId);
}

void SidePanel::setContactList(const QHash<QString, Contact> &contacts)
{
    ContactTab::instance()->setContactList(contacts);
}

void SidePanel::muteStatusUpdated(const ConversationMuteStatusUpdate &update)
{
    // Mute status shows in two places, so both are told: the list takes the id and the status, the
    // contact tab the whole update.
    m_conversationTab.muteStatusUpdated(update.conversationId(), update.muteStatus());
    ContactTab::instance()->muteStatusUpdated(update);
}

void SidePanel::deleteChannelMessage(const ChannelBulkMessageRemovedMessage &removed)
{
    if (!removed.isEmpty())
        m_conversationTab.deleteChannelMessage(removed);
}

void SidePanel::deleteMessage(const Message &message)
{
    // Accepts just messages whose minor type marks them as deleted; an empty message or one of
    // another type is dropped without notice.
    if (!message.isEmpty() && message.minorType() == MessageMinorType::MessageDeleted)
        m_conversationTab.deleteMessage(message);
}

void SidePanel::pinStatusUpdated(const UpdateConvPinStatusMessage &pin)
{
    if (!pin.isEmpty())
        m_conversationTab.pinStatusUpdated(pin);
}

void SidePanel::simpleChatAdded(const ChatWidgetData &data)
{
    m_conversationTab.addOrUpdateChatWidget(data);
}

void SidePanel::changeComposingState(const QString &conversationId, bool composing)
{
    m_conversationTab.changeComposingState(conversationId, composing);
}

// The one-line forwarders from here on test nothing, unlike the guarded ones above: an empty
// payload reaches the list as it is.
void SidePanel::userBlocked(const Contact &contact) { m_conversationTab.userBlocked(contact); }
void SidePanel::setMembersInfo(const Members &members) { m_conversationTab.setMembersInfo(members); }
void SidePanel::channelDataUpdated(const ChannelInfo &channel) { m_conversationTab.channelDataUpdated(channel); }
void SidePanel::addConversations(const QList<ChatWidgetData> &list) { m_conversationTab.addConversations(list); }
void SidePanel::channelRemoved(const QString &id) { m_conversationTab.channelRemoved(id); }
void SidePanel::chatMessageResponse(const MessageReply &reply) { m_conversationTab.chatMessageResponse(reply); }
void SidePanel::messageAdded(const Message &message) { m_conversationTab.messageAdded(message); }
void SidePanel::messagePairAdded(const MessagePair &pair) { m_conversationTab.messagePairAdded(pair); }
void SidePanel::messageStateChanged(const MessageStateChange &change) { m_conversationTab.messageStateChanged(change); }
void SidePanel::removeSimpleChat(const QString &id) { m_conversationTab.removeSimpleChat(id); }
void SidePanel::unreadCountChanged(const UnreadCountChange &change) { m_conversationTab.unreadCountChanged(change); }
void SidePanel::simpleChatContactUpdated(const Contact &contact) { m_conversationTab.simpleChatContactUpdated(contact); }
void SidePanel::groupDataUpdated(const GroupInfo &group) { m_conversationTab.groupDataUpdated(group); }
void SidePanel::groupRemoved(const QString &id) { m_conversationTab.groupRemoved(id); }
void SidePanel::lastMessageDeleted(const Conversation &conversation) { m_conversationTab.lastMessageDeleted(conversation); }
void SidePanel::conversationUpdated(const Conversation &conversation) { m_conversationTab.conversationUpdated(conversation); }
void SidePanel::removeConversation(const QString &id) { m_conversationTab.removeConversation(id); }
void SidePanel::setConversationList(const QList<ChatWidgetData> &list) { m_conversationTab.setConversationList(list); }
// Closes the paging loop: the list asks for a page with its command signal, the panel passes that
// up, and the answer comes back to the list through here.
void SidePanel::setConversationFilterResult(const ConversationFilterResult &result) { m_conversationTab.setConversationFilterResult(result); }
void SidePanel::filterAndSelect(const SelectiveConversationFilterResult &result) { m_conversationTab.filterAndSelect(result); }
void SidePanel::tabUnreadCountChanged(const ConversationTabUnreadCount &counts) { m_conversationTab.tabUnreadCountChanged(counts); }
void SidePanel::conversationCleared(const ConversationClearedMessage &cleared) { m_conversationTab.conversationCleared(cleared); }
void SidePanel::botDataUpdated(const BotData &bot) { m_conversationTab.botDataUpdated(bot); }
void SidePanel::botRemoveKeyboard(const QString &id) { m_conversationTab.botRemoveKeyboard(id); }
void SidePanel::likesViewsResult(const LVReply &reply) { m_conversationTab.likesViewsResult(reply); }
void SidePanel::resetChatWindow(const Conversation &conversation) { m_conversationTab.resetChatWindow(conversation); }
void SidePanel::setForwardInfo(const ForwardInfo &detail) { m_conversationTab.setForwardInfo(detail); }
void SidePanel::setDraftMessage(const DraftMessage &draft) { m_conversationTab.setDraftMessage(draft); }
void SidePanel::setDraftReplyMessage(const Message &message) { m_conversationTab.setDraftReplyMessage(message); }
