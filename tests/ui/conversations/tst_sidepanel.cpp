#include "appearance/Setting.h"
#include "contacts/ContactTab.h"
#include "conversations/ChatWidget.h"
#include "conversations/ChooseRecipientWidget.h"
#include "conversations/ConnectionStatusWidget.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelFooter.h"
#include "conversations/SidePanelHeader.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/SearchBar.h"
#include "kit/SearchInput.h"
#include "kit/ElidedLabel.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "kit/material/QtMaterialRole.h"
#include "market/MarketWidget.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/control/UpdateConvPinStatusMessage.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/SelectiveConversationFilterResult.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/CommandRecorder.h"
#include "support/UiRecords.h"
#include "updater/UpdateAvailable.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// A panel with one conversation of each kind listed in the merged tab.
struct PanelRig
{
    PanelRig()
    {
        panel.resize(400, 700);
        panel.show();
        exposed = QTest::qWaitForWindowExposed(&panel);
        ConversationFilterResult result(panel.conversationTab()->currentFilter());
        result.setRows({UiRecords::row("u1", ConversationType::User), UiRecords::row("g1", ConversationType::Group),
                        UiRecords::row("c1", ConversationType::Channel), UiRecords::row("b1", ConversationType::Bot)});
        panel.setConversationFilterResult(result);
    }

    ChatWidgetData data(const QString &id) { return tab()->chatWidget(id)->chatWidgetData(); }
    ConversationTab *tab() { return panel.conversationTab(); }

    SidePanel panel;
    bool exposed = false;
    CommandRecorder recorder{&panel};
};

Contact contact(const QString &id, const QString &name = QString())
{
    Contact c;
    c.setMemberID(id);
    c.setFirstName(name.isEmpty() ? id : name);
    return c;
}

// One answer of the core: how the main window hands it to the panel, and what its receiver
// then shows.
struct Relay
{
    const char *name;
    std::function<void(PanelRig &)> deliver;
    std::function<bool(PanelRig &)> received;
    // The state the answer changes, where the panel does not start in it.
    std::function<void(PanelRig &)> prepare = [](PanelRig &) {};
};

const QList<Relay> &relays()
{
    static const QList<Relay> table = {
        {"CMD_AddContact to the contacts", [](PanelRig &r) { r.panel.addContact(contact("k1")); },
         [](PanelRig &) { return ContactTab::instance()->contact("k1").memberID() == "k1"; }},
        {"CMD_DeleteContact to the contacts", [](PanelRig &r) { r.panel.removeContact("k2"); },
         [](PanelRig &) { return ContactTab::instance()->contact("k2").memberID().isEmpty(); },
         [](PanelRig &r) { r.panel.addContact(contact("k2")); }},
        {"CMD_GetContacts to the contacts",
         [](PanelRig &r) { r.panel.setContactList({{"k3", contact("k3")}, {"k4", contact("k4")}}); },
         [](PanelRig &) { return ContactTab::instance()->contact("k4").memberID() == "k4"; }},
        {"CMD_MuteConversation to the entry and the contacts",
         [](PanelRig &r) {
             r.panel.addContact(contact("u1"));
             ConversationMuteStatusUpdate update;
             update.setConversationId("u1");
             update.setConversationType(ConversationType::User);
             update.setMuteStatus(true);
             r.panel.muteStatusUpdated(update);
         },
         [](PanelRig &r) { return r.data("u1").conversation().mute() && ContactTab::instance()->contact("u1").mute(); }},
        {"CMD_BlockUser to the entry",
         [](PanelRig &r) {
             Contact c = contact("u1");
             c.setBlocked(true);
             r.panel.userBlocked(c);
         },
         [](PanelRig &r) { return r.data("u1").contactCopy().blocked(); }},
        {"CMD_SimpleChatContactUpdated to the entry",
         [](PanelRig &r) { r.panel.simpleChatContactUpdated(contact("u1", "Renamed")); },
         [](PanelRig &r) { return r.data("u1").contactCopy().firstName() == "Renamed"; }},
        {"CMD_ChannelData to the entry",
         [](PanelRig &r) {
             ChannelInfo channel;
             channel.setChannelID("c1");
             channel.setName("News");
             r.panel.channelDataUpdated(channel);
         },
         [](PanelRig &r) { return r.data("c1").channelInfo().name() == "News"; }},
        {"CMD_GroupGetData to the entry",
         [](PanelRig &r) {
             GroupInfo group;
             group.setGroupJID("g1");
             group.setGroupName("Team");
             r.panel.groupDataUpdated(group);
         },
         [](PanelRig &r) { return r.data("g1").groupInfo().groupName() == "Team"; }},
        {"CMD_BotDataUpdated to the entry",
         [](PanelRig &r) {
             BotData bot;
             bot.setId("b1");
             bot.setName("Helper");
             r.panel.botDataUpdated(bot);
         },
         [](PanelRig &r) { return r.data("b1").botData().name() == "Helper"; }},
        {"CMD_UnreadCountChanged to the entry",
         [](PanelRig &r) { r.panel.unreadCountChanged(UnreadCountChange(ConversationType::User, "u1", 6)); },
         [](PanelRig &r) { return r.data("u1").conversation().unreadCount() == 6; }},
        {"CMD_PinConversation to the entry",
         [](PanelRig &r) {
             UpdateConvPinStatusMessage pin;
             pin.setConversationId("g1");
             pin.setConversationType(ConversationType::Group);
             pin.setUpdateTimestamp(1700000000000);
             pin.setPinStatus(true);
             r.panel.pinStatusUpdated(pin);
         },
         [](PanelRig &r) { return r.tab()->chatWidget("g1")->isPinned(); }},
        {"CMD_ChannelList and the other lists add entries",
         [](PanelRig &r) { r.panel.addConversations(UiRecords::rows({"c2"}, ConversationType::Channel)); },
         [](PanelRig &r) { return r.tab()->hasChatWidget("c2"); }},
        {"CMD_ConversationList adds entries",
         [](PanelRig &r) { r.panel.setConversationList(UiRecords::rows({"u2"})); },
         [](PanelRig &r) { return r.tab()->hasChatWidget("u2"); }},
        {"CMD_SimpleChatAdded adds an entry", [](PanelRig &r) { r.panel.simpleChatAdded(UiRecords::row("u3")); },
         [](PanelRig &r) { return r.tab()->hasChatWidget("u3"); }},
        {"CMD_ConversationUpdated adds an entry",
         [](PanelRig &r) { r.panel.conversationUpdated(UiRecords::row("u4").conversation()); },
         [](PanelRig &r) { return r.tab()->hasChatWidget("u4"); }},
        {"CMD_RemoveSimpleChat removes the entry", [](PanelRig &r) { r.panel.removeSimpleChat("u1"); },
         [](PanelRig &r) { return !r.tab()->hasChatWidget("u1"); }},
        {"CMD_ChannelLeave removes the entry", [](PanelRig &r) { r.panel.channelRemoved("c1"); },
         [](PanelRig &r) { return !r.tab()->hasChatWidget("c1"); }},
        {"CMD_GroupRemoved removes the entry", [](PanelRig &r) { r.panel.groupRemoved("g1"); },
         [](PanelRig &r) { return !r.tab()->hasChatWidget("g1"); }},
        {"CMD_RemoveConversation removes the entry", [](PanelRig &r) { r.panel.removeConversation("b1"); },
         [](PanelRig &r) { return !r.tab()->hasChatWidget("b1"); }},
        {"CMD_ConversationFilter lays the list out",
         [](PanelRig &r) {
             ConversationFilterResult result(r.tab()->currentFilter());
             result.setRows(UiRecords::rows({"b1", "u1"}));
             r.panel.setConversationFilterResult(result);
         },
         [](PanelRig &r) { return r.tab()->listedIds() == QStringList({"b1", "u1"}); }},
        {"CMD_ConversationFilterAndSelect selects",
         [](PanelRig &r) {
             SelectiveConversationFilterResult result(ConversationFilter(0, 0, 30));
             result.setRows(UiRecords::rows({"u1"}));
             result.setSelectId("u1");
             r.panel.filterAndSelect(result);
         },
         [](PanelRig &r) { return r.tab()->currentSelection() == r.tab()->chatWidget("u1"); }},
        {"CMD_ChannelPreview clears the selection", [](PanelRig &r) { r.panel.deselectLastSelect(); },
         [](PanelRig &r) { return !r.tab()->currentSelection() && !r.tab()->chatWidget("u1")->isSelected(); },
         [](PanelRig &r) { r.tab()->selectChat("u1"); }},
        {"CMD_TabUnreadCountChanged to the filter button",
         [](PanelRig &r) { r.panel.tabUnreadCountChanged(ConversationTabUnreadCount(2, 4)); },
         [](PanelRig &r) { return r.tab()->tabButton(ConversationTab::GroupsTab)->unreadCount() == 4; }},
        {"CMD_ChannelCreate selects the channel after a moment", [](PanelRig &r) { r.panel.channelCreated("c1"); },
         [](PanelRig &r) {
             return QTest::qWaitFor([&r] { return r.tab()->currentSelection() == r.tab()->chatWidget("c1"); })
                 && r.tab()->activeTab() == ConversationTab::ChannelsTab;
         }},
        {"CMD_ChatServerStateChanged shows the strip", [](PanelRig &r) { r.panel.chatServerStateChanged(1); },
         [](PanelRig &r) { return r.panel.connectionStrip()->isVisible(); }},
        {"CMD_ShowMarket shows the market",
         [](PanelRig &r) { r.panel.processResponse(CMD_ShowMarket, QVariant()); },
         [](PanelRig &r) {
             return r.panel.tabArea()->currentIndex() == SidePanel::MarketPage
                 && r.panel.footer()->currentTab() == SidePanelFooter::MarketTab;
         }},
    };
    return table;
}

} // namespace

class tst_SidePanel : public QObject
{
    Q_OBJECT

private slots:
    void relaysAnswers_data();
    void relaysAnswers();
    void showMarketSendsNoLandingRequest();
    void typingOnAnotherTabSearchesAll();
    void aSelectionAfterASearchListsItsOwnTab();
    void startMessaging_data();
    void startMessaging();
    void forwardingFollowsWindowMode();
    void connectionStrip();
    void oneUpdateBar();
    void padlock_data();
    void padlock();
    void headerAndFooterSignals();
    void settingPageIsWired();
    void settingPageWritesOnlyWhatTheUserChanged_data();
    void settingPageWritesOnlyWhatTheUserChanged();
    void pagesMadeOnFirstUse();
    void footerIcons_data();
    void footerIcons();
    void settingPageShowsTheThemeBackground_data();
    void settingPageShowsTheThemeBackground();
};

void tst_SidePanel::relaysAnswers_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < relays().size(); ++i)
        QTest::newRow(relays().at(i).name) << i;
}

// Every answer the main window hands the panel reaches its receiver: the conversation list,
// one entry, the contacts, the strip or the tabs.
void tst_SidePanel::relaysAnswers()
{
    QFETCH(int, index);
    PanelRig rig;
    const Relay &relay = relays().at(index);
    relay.prepare(rig);
    QVERIFY(!relay.received(rig));
    relay.deliver(rig);
    QVERIFY(relay.received(rig));
}

// The market answer shows the market without asking for a landing page; the market button
// asks for the default one.
void tst_SidePanel::showMarketSendsNoLandingRequest()
{
    PanelRig rig;
    rig.panel.processResponse(CMD_ShowMarket, QVariant());
    QCOMPARE(rig.recorder.count(CMD_GetLanding), 0);
    rig.panel.footer()->button(SidePanelFooter::ChatTab)->click();
    QCOMPARE(rig.panel.tabArea()->currentIndex(), int(SidePanel::ChatPage));
    rig.panel.footer()->button(SidePanelFooter::MarketTab)->click();
    QCOMPARE(rig.recorder.count(CMD_GetLanding), 1);
    QCOMPARE(rig.recorder.last<QString>(CMD_GetLanding), QStringLiteral("0"));
    QCOMPARE(rig.panel.tabArea()->currentIndex(), int(SidePanel::MarketPage));
}

// Typing while the market is shown brings the conversations back, merged, searched for the
// typed letter; the letter stays in the search bar and only the searched list is asked for.
void tst_SidePanel::typingOnAnotherTabSearchesAll()
{
    PanelRig rig;
    rig.tab()->buttonGroupClicked();
    rig.panel.footer()->marketTabSelected();
    rig.recorder.clear();

    QTest::keyClicks(rig.panel.header()->searchBar()->input(), "A");
    QCOMPARE(rig.panel.footer()->currentTab(), int(SidePanelFooter::ChatTab));
    QCOMPARE(rig.panel.tabArea()->currentIndex(), int(SidePanel::ChatPage));
    QCOMPARE(rig.tab()->activeTab(), int(ConversationTab::MergedTab));
    QCOMPARE(rig.recorder.count(CMD_ConversationFilter), 1);
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter),
             ConversationFilter(0, 0, ConversationFilter::baseCount(), "a"));
    QCOMPARE(rig.panel.header()->searchBar()->text(), QStringLiteral("A"));

    // Clearing asks for the unsearched list again.
    rig.panel.header()->clearSearchbar();
    QCOMPARE(rig.recorder.last<ConversationFilter>(CMD_ConversationFilter),
             ConversationFilter(0, 0, ConversationFilter::baseCount()));
}

// A channel the core selects while a search stands in the bar (one found by its id and
// followed from its preview) is shown on its own tab, marked: the search bar its opening
// clears asks for that tab's list, not for the merged one the search stood on, whose
// answer put a group and a chat under the marked channels tab.
void tst_SidePanel::aSelectionAfterASearchListsItsOwnTab()
{
    PanelRig rig;
    QTest::keyClicks(rig.panel.header()->searchBar()->input(), "@demo_tips");
    rig.recorder.clear();
    SelectiveConversationFilterResult selection(ConversationFilter(ConversationTab::ChannelsTab, 0, 30));
    selection.setRows(UiRecords::rows({"c1"}, ConversationType::Channel));
    selection.setSelectId("c1");
    rig.panel.filterAndSelect(selection);
    QCOMPARE(rig.tab()->activeTab(), int(ConversationTab::ChannelsTab));
    QVERIFY(rig.recorder.count(CMD_ConversationFilter) > 0);
    // The core answers the list asked for last: every kind merged, or the channels alone.
    const ConversationFilter asked = rig.recorder.last<ConversationFilter>(CMD_ConversationFilter);
    ConversationFilterResult answer(asked);
    answer.setRows(asked.type() == ConversationTab::ChannelsTab
                       ? UiRecords::rows({"c1"}, ConversationType::Channel)
                       : QList<ChatWidgetData>{UiRecords::row("u1", ConversationType::User),
                                               UiRecords::row("g1", ConversationType::Group),
                                               UiRecords::row("c1", ConversationType::Channel)});
    rig.panel.setConversationFilterResult(answer);
    QCOMPARE(rig.tab()->listedIds(), QStringList{"c1"});
    QCOMPARE(rig.tab()->currentSelection(), rig.tab()->chatWidget("c1"));
}

void tst_SidePanel::startMessaging_data()
{
    QTest::addColumn<QString>("memberId");
    QTest::addColumn<bool>("known");
    QTest::newRow("a contact with a conversation") << "u1" << true;
    QTest::newRow("a contact without one") << "k9" << false;
}

// Starting to message a contact opens the chats filter and selects the contact's
// conversation, making a one-to-one entry first when there is none.
void tst_SidePanel::startMessaging()
{
    QFETCH(QString, memberId);
    QFETCH(bool, known);
    PanelRig rig;
    ChatWidget *before = rig.tab()->chatWidget(memberId);
    QCOMPARE(before != nullptr, known);
    rig.panel.startMessaging(contact(memberId));
    QCOMPARE(rig.tab()->activeTab(), int(ConversationTab::ChatsTab));
    ChatWidget *entry = rig.tab()->chatWidget(memberId);
    QVERIFY(entry);
    if (known)
        QCOMPARE(entry, before);
    QCOMPARE(rig.tab()->currentSelection(), entry);
    QCOMPARE(entry->conversationType(), int(ConversationType::User));
    QCOMPARE(entry->chatWidgetData().contactCopy().memberID(), memberId);
}

// The recipient bar shows while forwarding in the one-panel layout only; choosing a
// conversation ends the forward state and shows that chat; the bar's close button leaves it.
void tst_SidePanel::forwardingFollowsWindowMode()
{
    PanelRig rig;
    rig.panel.setWindowMode(1);
    rig.panel.forwardMessage({UiRecords::textMessage("u1", "m1", "hi")});
    QVERIFY(rig.panel.isForwardState());
    QVERIFY(rig.tab()->isForwardState());
    QVERIFY(rig.panel.recipientBar()->isHidden());
    rig.panel.setWindowMode(0);
    QVERIFY(rig.panel.recipientBar()->isVisible());

    int shown = 0;
    connect(&rig.panel, &SidePanel::showChatWindow, [&shown] { ++shown; });
    rig.tab()->selectChat("g1");
    QCOMPARE(shown, 1);
    // The chosen chat holds the messages in its forward bar, ready to send.
    ChatWindow *recipient = rig.tab()->chatWidget("g1")->chatWindow();
    QCOMPARE(recipient->forwardBar()->messages().size(), 1);
    QCOMPARE(recipient->forwardBar()->messages().first().messageId(), QStringLiteral("m1"));
    QVERIFY(!recipient->forwardBar()->isHidden());
    QVERIFY(!rig.panel.isForwardState());
    QVERIFY(!rig.tab()->isForwardState());

    rig.panel.forwardMessage({UiRecords::textMessage("u1", "m2", "again")});
    QSignalSpy exited(&rig.panel, &SidePanel::exitForwardState);
    rig.panel.recipientBar()->closeButton()->click();
    QCOMPARE(exited.count(), 1);
    QVERIFY(rig.panel.recipientBar()->isHidden());
    QVERIFY(!rig.panel.isForwardState());
    QVERIFY(rig.panel.forwardList().isEmpty());
}

// While the chat server is not connected the strip rises to rest on the footer, saying the
// state, and stays there through a resize; connected hides it at once.
void tst_SidePanel::connectionStrip()
{
    PanelRig rig;
    ConnectionStatusWidget *strip = rig.panel.connectionStrip();
    auto resting = [&rig, strip] {
        return QRect(0, rig.panel.height() - rig.panel.footer()->height() - strip->height(), rig.panel.width(),
                     strip->height());
    };
    rig.panel.chatServerStateChanged(SidePanel::Connecting);
    QVERIFY(strip->isVisible());
    QVERIFY(strip->y() > resting().y());
    QCOMPARE(strip->statusText(), QStringLiteral("_connecting"));
    rig.panel.chatServerStateChanged(SidePanel::Disconnected);
    QCOMPARE(strip->statusText(), QStringLiteral("_disconnected"));
    QTRY_COMPARE(strip->geometry(), resting());

    rig.panel.resize(500, 800);
    QTRY_COMPARE(rig.panel.size(), QSize(500, 800));
    QCOMPARE(strip->geometry(), resting());

    rig.panel.chatServerStateChanged(SidePanel::Connected);
    QVERIFY(strip->isHidden());
}

// Two announcements make one bar below the footer; its button asks for the update once.
void tst_SidePanel::oneUpdateBar()
{
    PanelRig rig;
    rig.panel.showUpdateAvailable("2.0", false, "first");
    rig.panel.showUpdateAvailable("2.1", false, "second");
    QCOMPARE(rig.panel.findChildren<UpdateAvailable *>().size(), 1);
    QVERIFY(rig.panel.updateBar()->isVisible());
    QVERIFY(rig.panel.updateBar()->y() >= rig.panel.footer()->geometry().bottom());
    QSignalSpy update(&rig.panel, &SidePanel::updateApp);
    emit rig.panel.updateBar()->updateApp();
    QCOMPARE(update.count(), 1);
}

void tst_SidePanel::padlock_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the no-passcode word") << "VYMLDKOQGW" << false;
    QTest::newRow("the record's default") << "NOPASSWORD" << false;
    QTest::newRow("the word in lower case is a passcode") << "vymldkoqgw" << true;
    QTest::newRow("a passcode") << "1234" << true;
}

// The padlock shows only while a passcode is set, as the stored preference says.
void tst_SidePanel::padlock()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    Globals::mainSettingsInstance()->setPassword(stored);
    SidePanelHeader header;
    header.show();
    QCOMPARE(header.padlock()->isVisible(), shown);
    header.lockIconState(!shown);
    QCOMPARE(header.padlock()->isVisible(), !shown);
    Globals::mainSettingsInstance()->setPassword("NOPASSWORD");
}

// The header's buttons and keys come out of the panel as the main window listens to them.
void tst_SidePanel::headerAndFooterSignals()
{
    PanelRig rig;
    QSignalSpy menu(&rig.panel, &SidePanel::menuClicked);
    QSignalSpy lock(&rig.panel, &SidePanel::lockPressed);
    QSignalSpy escape(&rig.panel, &SidePanel::escapePressed);
    rig.panel.header()->menuButton()->click();
    rig.panel.header()->padlock()->click();
    QTest::keyClick(rig.panel.header()->searchBar()->input(), Qt::Key_Escape);
    QCOMPARE(menu.count(), 1);
    QCOMPARE(lock.count(), 1);
    QCOMPARE(escape.count(), 1);

    // Alt+Left in the search field walks the filters.
    QTest::keyClick(rig.panel.header()->searchBar()->input(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(rig.tab()->activeTab(), int(ConversationTab::ChatsTab));

    rig.panel.selectAndShowSettingTab();
    QCOMPARE(rig.panel.footer()->currentTab(), int(SidePanelFooter::SettingTab));
    QCOMPARE(rig.panel.tabArea()->currentIndex(), int(SidePanel::SettingPage));
    QVERIFY(rig.panel.isSearchBarEmpty());
}

// The settings page takes its answers through the panel, speaks through the panel's
// command signal, drives the padlock, and reads the preferences once shown.
void tst_SidePanel::settingPageIsWired()
{
    PanelRig rig;
    Setting *page = rig.panel.settingPage();
    QVERIFY(page);
    Contact own(QStringLiteral("u_self"), QStringLiteral("989121234567"), QString(), QString());
    own.setNickname(QStringLiteral("Sara"));
    rig.panel.processResponse(CMD_GetMyProfile, QVariant::fromValue(own));
    QCOMPARE(page->nicknameLabel()->fullText(), QStringLiteral("Sara"));

    CommandRecorder commands(&rig.panel);
    emit page->command(CMD_SaveSetting, QVariant());
    QCOMPARE(commands.count(CMD_SaveSetting), 1);
    emit page->lockIconState(true);
    QVERIFY(rig.panel.header()->padlock()->isVisible());
    emit page->lockIconState(false);
    QVERIFY(rig.panel.header()->padlock()->isHidden());

    const bool before = Globals::mainSettings().autoDownloadVideos();
    Globals::mainSettingsInstance()->setAutoDownloadVideos(!before);
    rig.panel.showSettingTab();
    QTRY_COMPARE(page->downloadBox(1)->isChecked(), !before);
    Globals::mainSettingsInstance()->setAutoDownloadVideos(before);
}

void tst_SidePanel::settingPageWritesOnlyWhatTheUserChanged_data()
{
    QTest::addColumn<bool>("leftAtOnce");
    QTest::newRow("left before the stored values showed") << true;
    QTest::newRow("a box ticked, then left") << false;
}

// A page hidden before its opening routine ran writes nothing over the stored preferences
// (its rows hold their built-in states then); once it shows them, leaving it writes back
// only the row the user changed. Driven through the footer's tab buttons.
void tst_SidePanel::settingPageWritesOnlyWhatTheUserChanged()
{
    QFETCH(bool, leftAtOnce);
    MainSettings *settings = Globals::mainSettingsInstance();
    settings->clear();
    settings->setNotificationsEnabled(true);
    settings->setNotificationPreviewEnabled(true);
    settings->setAutoDownloadImages(true);
    settings->setAutoDownloadFiles(true);
    settings->setSendKey(MainSettings::SendOnControlEnter);
    settings->setScaleFactor(150);
    settings->setFont(2);
    const MainSettings stored = Globals::mainSettings();
    PanelRig rig;
    SidePanelFooter *footer = rig.panel.footer();
    QTest::mouseClick(footer->button(SidePanelFooter::SettingTab), Qt::LeftButton);
    Setting *page = rig.panel.settingPage();
    QVERIFY(page->isVisible());
    if (!leftAtOnce) {
        QTRY_VERIFY(page->downloadBox(2)->isChecked());
        QTest::mouseClick(page->downloadBox(0), Qt::LeftButton);
        QVERIFY(!page->downloadBox(0)->isChecked());
    }
    QTest::mouseClick(footer->button(SidePanelFooter::ChatTab), Qt::LeftButton);
    QVERIFY(page->isHidden());
    QCOMPARE(settings->autoDownloadImages(), leftAtOnce);
    QCOMPARE(settings->autoDownloadFiles(), true);
    QCOMPARE(settings->notificationsEnabled(), true);
    QCOMPARE(settings->notificationPreviewEnabled(), true);
    QCOMPARE(settings->sendKey(), int(MainSettings::SendOnControlEnter));
    QCOMPARE(settings->scaleFactor(), 150);
    QCOMPARE(settings->font(), 2);
    QCOMPARE(rig.recorder.count(CMD_SaveSetting), leftAtOnce ? 0 : 1);
    settings->setAutoDownloadImages(true);

    // Shown again and left once its opening ran: the stored values stay as they are.
    QTest::mouseClick(footer->button(SidePanelFooter::SettingTab), Qt::LeftButton);
    QTRY_VERIFY(page->downloadBox(0)->isChecked());
    QTest::mouseClick(footer->button(SidePanelFooter::ChatTab), Qt::LeftButton);
    QCOMPARE(settings->scaleFactor(), stored.scaleFactor());
    QCOMPARE(settings->font(), stored.font());
    QCOMPARE(settings->notificationsEnabled(), true);
    QCOMPARE(settings->autoDownloadImages(), true);
    settings->clear();
}

// The market and settings pages are made when first needed, each in its own place in the tab
// area; the profile answered before the settings page exists shows on it (the latest one),
// and answers for the page's popups, which cannot exist yet, are dropped.
void tst_SidePanel::pagesMadeOnFirstUse()
{
    PanelRig rig;
    QVERIFY(rig.panel.findChildren<Setting *>().isEmpty());
    QVERIFY(rig.panel.findChildren<MarketWidget *>().isEmpty());
    for (const QString &name : {QStringLiteral("Sara"), QStringLiteral("Dara")}) {
        Contact own(QStringLiteral("u_self"), QStringLiteral("989121234567"), QString(), QString());
        own.setNickname(name);
        rig.panel.processResponse(CMD_GetMyProfile, QVariant::fromValue(own));
    }
    rig.panel.processResponse(CMD_SetProfile, 1);
    rig.panel.processResponse(CMD_GetKelvaniId, QStringLiteral("dara"));
    QVERIFY(rig.panel.findChildren<Setting *>().isEmpty());

    rig.panel.selectAndShowSettingTab();
    const QList<Setting *> settings = rig.panel.findChildren<Setting *>();
    QCOMPARE(settings.size(), 1);
    SlidingStackedWidget *tabs = rig.panel.tabArea();
    QCOMPARE(tabs->currentWidget(), settings.first());
    QCOMPARE(tabs->indexOf(settings.first()), int(SidePanel::SettingPage));
    QCOMPARE(settings.first()->nicknameLabel()->fullText(), QStringLiteral("Dara"));
    QCOMPARE(rig.panel.settingPage(), settings.first());

    // The market page made later goes before it; the settings page stays current.
    rig.panel.processResponse(CMD_LandingUnchanged, QVariant());
    const QList<MarketWidget *> markets = rig.panel.findChildren<MarketWidget *>();
    QCOMPARE(markets.size(), 1);
    QCOMPARE(tabs->indexOf(markets.first()), int(SidePanel::MarketPage));
    QCOMPARE(tabs->indexOf(settings.first()), int(SidePanel::SettingPage));
    QCOMPARE(tabs->currentWidget(), settings.first());
    QCOMPARE(tabs->count(), 3);
    rig.panel.processResponse(CMD_ShowMarket, QVariant());
    QCOMPARE(tabs->currentWidget(), markets.first());
    QCOMPARE(rig.panel.marketPage(), markets.first());
}

void tst_SidePanel::footerIcons_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("chats") << 0
                           << QStringList{":/Images/ic_chattab_bold.png", ":/Images/ic_markettab.png",
                                          ":/Images/ic_settingtab.png"};
    QTest::newRow("market") << 1
                            << QStringList{":/Images/ic_chattab.png", ":/Images/ic_markettab_bold.png",
                                           ":/Images/ic_settingtab.png"};
    QTest::newRow("settings") << 2
                              << QStringList{":/Images/ic_chattab.png", ":/Images/ic_markettab.png",
                                             ":/Images/ic_settingtab_bold.png"};
}

// The current footer button is bold in the primary colour, the others plain and gray.
void tst_SidePanel::footerIcons()
{
    QFETCH(int, tab);
    QFETCH(QStringList, icons);
    SidePanelFooter footer;
    footer.setCurrentTab(tab);
    for (int each = 0; each < 3; ++each) {
        QCOMPARE(footer.button(each)->iconPath(), icons.at(each));
        QCOMPARE(footer.button(each)->role(), each == tab ? int(QtMaterialRole::Primary) : int(QtMaterialRole::Gray));
    }
    footer.setCurrentTab(7);
    QCOMPARE(footer.currentTab(), 7);
    QCOMPARE(footer.button(tab)->iconPath(), icons.at(tab));
}

void tst_SidePanel::settingPageShowsTheThemeBackground_data()
{
    QTest::addColumn<bool>("night");
    QTest::newRow("day theme") << false;
    QTest::newRow("night mode") << true;
}

// Under the main window's style sheet, set again on every theme change as the window does,
// the settings page's sections show the theme's page colour, so their texts, in the
// theme's text colours, stay readable (not the toolkit's light grey under white texts).
void tst_SidePanel::settingPageShowsTheThemeBackground()
{
    QFETCH(bool, night);
    ThemeHandler *theme = ThemeHandler::instance();
    theme->resetThemeToDefault();
    QWidget window;
    window.setStyleSheet(theme->styleSheet());
    connect(theme, &ThemeHandler::cssUpdated, &window, [&window, theme] { window.setStyleSheet(theme->styleSheet()); });
    auto *layout = new QVBoxLayout(&window);
    auto *panel = new SidePanel(&window);
    layout->addWidget(panel);
    window.resize(400, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(panel->footer()->button(SidePanelFooter::SettingTab), Qt::LeftButton);
    Setting *page = panel->settingPage();
    if (night)
        theme->activateNightMode();
    const QColor background = theme->getColor(QStringLiteral("recycler_view_background_color"));
    // Beside the first section's rows, where no row paints.
    const QPoint row = page->languageRadio(Setting::PersianLanguage)->mapTo(page, QPoint(0, 0));
    QCOMPARE(page->grab().toImage().pixelColor(page->width() - 8, row.y() + 4), background);
    theme->resetThemeToDefault();
}

QTEST_MAIN(tst_SidePanel)
#include "tst_sidepanel.moc"
