#include "chat/ChatHistory.h"
#include "chat/ChatWindowForChannelPreview.h"
#include "chat/ChatWindowTitle.h"
#include "chat/ForwardStateMessage.h"
#include "chat/MessageBoard.h"
#include "composer/ForwardMessageWidget.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelFooter.h"
#include "kit/SlidingStackedWidget.h"
#include "kit/CustomScrollArea.h"
#include "kit/material/QtMaterialIconButton.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "managers/Manager.h"
#include "shell/ContentPanel.h"
#include "shell/MessengerMainWindow.h"
#include "support/CommandRecorder.h"
#include "support/SignedInDesktop.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ConversationListTestService.h"

#include "BoardFixture.h"

#include <QJsonArray>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

constexpr int kCoreWaitMs = SignedInDesktop::WaitMs;

const QString kChannel = QStringLiteral("tech_digest");
const QByteArray kArchivePath = "/GAPI/channels/archive/JSON";
const QByteArray kJoinPath = "/GAPI/channels/join/";
// A channel of the market the user follows from its preview in a narrow window.
const QString kMarketChannel = QStringLiteral("market_pick");
// Well within the time a user waits for posts already fetched once.
const int kPromptMs = 5000;

// Whether the panel shows the window on top of everything else it holds: the widget in the
// panel's middle is the window or one of its children.
bool shownOnTop(ContentPanel *panel, QWidget *window)
{
    QWidget *middle = panel->childAt(panel->rect().center());
    return window->isVisible() && middle && (middle == window || window->isAncestorOf(middle));
}

} // namespace

// The preview of a channel the user does not follow, through the whole program: the
// application object on the real core and its thread, against the local test server's
// channel service (45 posts, p1 the oldest, p45 the newest).
class tst_ChannelPreviewFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewShowsOnTopEveryTime_data();
    void previewShowsOnTopEveryTime();
    void cancelledForwardIsCancelledInTheList();
    void forwardFromTheMarketShowsTheChats();
    void previewPagesBackThroughThePostsAndFollows();
    void followingInOnePanelShowsThePostsAtOnce();

private:
    MessengerMainWindow *window() const { return m_program.desktop->mainWindow(); }
    // Asks for the preview and waits until it shows the channel's newest post.
    ChatWindowForChannelPreview *preview();
    // The anchors of the archive pages asked for since the given number of them, each with
    // its channel and count.
    QStringList archiveRequests(int from = 0) const;

    SignedInDesktop m_program;
    // The core's preview answers so far.
    int m_previewAnswers = 0;
    std::unique_ptr<ChannelTestService> m_channels;
    std::unique_ptr<ConversationListTestService> m_conversations;
};

void tst_ChannelPreviewFlow::initTestCase()
{
    TestHttpServer &server = m_program.rig->server;
    m_channels = std::make_unique<ChannelTestService>(&server, &m_program.rig->service);
    QJsonObject channel = ChannelTestService::channelRecord(kChannel, QStringLiteral("Tech Digest"),
                                                            QStringLiteral("NONE"));
    channel.insert(QStringLiteral("Followed"), QStringLiteral("0"));
    m_channels->setChannelRecord(channel);
    // An account with no conversations and no groups: the list is made, so a followed
    // channel has a place in it.
    m_conversations = std::make_unique<ConversationListTestService>(&server, &m_program.rig->service);
    server.setRoute("/GAPI/user/getlist/",
                    ScriptedReply::json({{QStringLiteral("ResultCode"), 200},
                                         {QStringLiteral("ResultMessage"), QStringLiteral("OK")},
                                         {QStringLiteral("PrivateGroups"), QJsonArray()},
                                         {QStringLiteral("Channels"), QJsonArray()}}));
    QVERIFY(m_program.start());
    connect(m_program.desktop->core()->manager(), &CommandReceiver::commandResponse, this,
            [this](Command command, const QVariant &) { m_previewAnswers += command == CMD_ChannelPreview ? 1 : 0; });
}

void tst_ChannelPreviewFlow::cleanupTestCase()
{
    m_program.desktop.reset();
}

ChatWindowForChannelPreview *tst_ChannelPreviewFlow::preview()
{
    // Answered once per request: a request still unanswered would show the preview again
    // over whatever the test opens next.
    const int answered = m_previewAnswers;
    emit window()->command(CMD_ChannelPreview, QVariant(kChannel));
    const auto shown = [this, answered] {
        if (m_previewAnswers == answered)
            return false;
        ChatWindowForChannelPreview *shown = window()->channelPreviewWindow();
        return shown && shown->conversationId() == kChannel && shown->history()->messageWidget(QStringLiteral("p45"))
               && window()->contentPanel()->currentChatWindow() == shown;
    };
    return QTest::qWaitFor(shown, kCoreWaitMs) ? window()->channelPreviewWindow() : nullptr;
}

QStringList tst_ChannelPreviewFlow::archiveRequests(int from) const
{
    QStringList asked;
    for (const RecordedRequest &request : m_program.rig->server.requestsTo(kArchivePath).mid(from)) {
        const QJsonObject body = request.json();
        asked << QStringLiteral("%1 %2 from '%3'")
                         .arg(body.value(QStringLiteral("ChannelID")).toString(),
                              body.value(QStringLiteral("Count")).toString(),
                              body.value(QStringLiteral("MessageID")).toString());
    }
    return asked;
}

void tst_ChannelPreviewFlow::previewShowsOnTopEveryTime_data()
{
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("asked for again while shown") << false;
    QTest::newRow("closed with Escape, then asked for again") << true;
}

// The one preview window is shown again for every preview asked for: on top of the chat
// background, whether it was still shown or closed to no chat before.
void tst_ChannelPreviewFlow::previewShowsOnTopEveryTime()
{
    QFETCH(bool, closedFirst);
    window()->resize(900, 600);
    ChatWindowForChannelPreview *first = preview();
    QVERIFY(first);
    QTRY_VERIFY(shownOnTop(window()->contentPanel(), first));
    if (closedFirst) {
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(window()->contentPanel()->hasNoChatWindow());
    }
    ChatWindowForChannelPreview *again = preview();
    QCOMPARE(again, first);
    QTRY_VERIFY(shownOnTop(window()->contentPanel(), again));
    QVERIFY(again->title()->isVisible());
}

// Posts forwarded from the preview and the forward cancelled on its cover: the list leaves
// its forward state too, so the next chat opened gets no forward bar and its next text goes
// out alone.
void tst_ChannelPreviewFlow::cancelledForwardIsCancelledInTheList()
{
    window()->resize(900, 600);
    ChatWindowForChannelPreview *shown = preview();
    QVERIFY(shown);
    ChatMessageWidget *post = shown->history()->messageWidget(QStringLiteral("p45"));
    shown->history()->board()->layout()->activate();
    const QPoint centre = post->mapTo(shown->history()->board(), post->rect().center());
    BoardFixture::drag(shown->history()->board(), centre, centre + QPoint(0, 15));
    QCOMPARE(shown->selectedMessageCount(), 1);
    shown->title()->forwardButton()->click();
    QVERIFY(window()->sidePanel()->isForwardState());
    QVERIFY(shown->isForwardStateVisible());
    QTest::mouseClick(shown->forwardOverlay(), Qt::LeftButton);
    QVERIFY(!shown->isForwardStateVisible());
    QVERIFY(!window()->sidePanel()->isForwardState());

    Contact contact;
    contact.setMemberID(QStringLiteral("u_friend"));
    contact.setFirstName(QStringLiteral("Friend"));
    window()->startMessaging(contact);
    ChatWidget *entry = nullptr;
    const auto opened = [&] {
        entry = window()->sidePanel()->conversationTab()->chatWidget(contact.memberID());
        return entry && entry->hasChatWindow() && entry->chatWindow()->isVisible();
    };
    const bool shownChat = QTest::qWaitFor(opened, kCoreWaitMs);
    QVERIFY2(shownChat, qPrintable(QStringLiteral("entry %1, listed %2, shown %3")
                                           .arg(entry ? QStringLiteral("made") : QStringLiteral("none"))
                                           .arg(window()->sidePanel()->conversationTab()->listedIds().join(','))
                                           .arg(window()->contentPanel()->currentChatWindow()
                                                        ? window()->contentPanel()->currentChatWindow()->conversationId()
                                                        : QStringLiteral("nothing"))));
    ChatWindow *chat = entry->chatWindow();
    QVERIFY(chat->forwardBar()->isHidden());
    CommandRecorder commands(window());
    QTest::keyClicks(chat->composer()->input(), QStringLiteral("just this"));
    QTest::keyClick(chat->composer()->input(), Qt::Key_Return);
    QCOMPARE(commands.count(CMD_SendMessage), 1);
    QCOMPARE(commands.last<Message>(CMD_SendMessage).messageBody(), QStringLiteral("just this"));
    QVERIFY(commands.last<Message>(CMD_SendMessage).forwardMessageId().isEmpty());
    QTest::keyClick(window(), Qt::Key_Escape);
}

// Asking for the preview opens the preview window on the channel, read-only, with its newest
// page; scrolling to the top pages back, 20 posts at a time from the oldest post shown, down
// to the first post, and the empty page after it ends the paging. Follow joins the channel:
// the server counts the user a follower, the channel enters the conversation list and opens
// in place of the preview, which keeps what it showed.
// A post forwarded from a channel opened on the market page asks for its recipient among
// the chats: the side panel leaves the market for the list of chats, its footer with it.
void tst_ChannelPreviewFlow::forwardFromTheMarketShowsTheChats()
{
    window()->resize(900, 600);
    SidePanel *side = window()->sidePanel();
    QTest::mouseClick(side->footer()->button(SidePanel::MarketPage), Qt::LeftButton);
    QTRY_COMPARE(side->tabArea()->currentIndex(), int(SidePanel::MarketPage));
    ChatWindowForChannelPreview *shown = preview();
    QVERIFY(shown);
    ChatMessageWidget *post = shown->history()->messageWidget(QStringLiteral("p45"));
    shown->history()->board()->layout()->activate();
    const QPoint centre = post->mapTo(shown->history()->board(), post->rect().center());
    BoardFixture::drag(shown->history()->board(), centre, centre + QPoint(0, 15));
    QCOMPARE(shown->selectedMessageCount(), 1);
    shown->title()->forwardButton()->click();
    QVERIFY(side->isForwardState());
    QTRY_COMPARE(side->tabArea()->currentIndex(), int(SidePanel::ChatPage));
    QCOMPARE(side->footer()->currentTab(), int(SidePanelFooter::ChatTab));
    QTRY_VERIFY(side->conversationTab()->isVisible());
    QTest::mouseClick(shown->forwardOverlay(), Qt::LeftButton);
    QVERIFY(!side->isForwardState());
}

void tst_ChannelPreviewFlow::previewPagesBackThroughThePostsAndFollows()
{
    MessengerMainWindow *window = m_program.desktop->mainWindow();
    window->resize(900, 600);
    // The previews asked for before (the window's own reset) start the paging again.
    QTest::keyClick(window, Qt::Key_Escape);
    window->channelPreviewWindow()->history()->reset(false);
    const int before = m_program.rig->server.requestsTo(kArchivePath).size();
    emit window->command(CMD_ChannelPreview, QVariant(kChannel));
    QTRY_VERIFY_WITH_TIMEOUT(window->channelPreviewWindow()
                                     && window->channelPreviewWindow()->conversationId() == kChannel,
                             kCoreWaitMs);
    ChatWindowForChannelPreview *preview = window->channelPreviewWindow();
    QTRY_VERIFY_WITH_TIMEOUT(preview->history()->messageWidget(QStringLiteral("p45")), kCoreWaitMs);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->composer()->isVisible());
    QVERIFY(preview->joinButton()->isVisible());

    // Scrolled to the top again and again, as a user drags the bar up while pages come.
    QScrollBar *bar = preview->history()->scrollArea()->verticalScrollBar();
    const bool reachedFirstPost = QTest::qWaitFor(
            [&] {
                bar->setValue(bar->minimum());
                return preview->history()->messageWidget(QStringLiteral("p1")) && !preview->history()->canFetchMore();
            },
            kCoreWaitMs);
    QVERIFY2(reachedFirstPost, qPrintable(archiveRequests(before).join(QStringLiteral(", "))));
    QCOMPARE(preview->history()->shownMessageCount(), 45);
    const QStringList anchors = archiveRequests(before);
    const QString asked = QStringLiteral("%1 20 from '%2'");
    QCOMPARE(anchors, (QStringList{asked.arg(kChannel, QString()), asked.arg(kChannel, QStringLiteral("p26")),
                                   asked.arg(kChannel, QStringLiteral("p6")), asked.arg(kChannel, QStringLiteral("p1"))}));

    QVERIFY(!window->sidePanel()->conversationTab()->chatWidget(kChannel));
    QTest::mouseClick(preview->joinButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_channels->joins(), QStringList{kChannel}, kCoreWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->sidePanel()->conversationTab()->chatWidget(kChannel), kCoreWaitMs);
    ChatWidget *followed = window->sidePanel()->conversationTab()->chatWidget(kChannel);
    QCOMPARE(followed->chatWidgetData().conversationId(), kChannel);
    QTRY_VERIFY_WITH_TIMEOUT(followed->hasChatWindow()
                                     && window->contentPanel()->currentChatWindow() == followed->chatWindow(),
                             kCoreWaitMs);
    QTRY_VERIFY(shownOnTop(window->contentPanel(), followed->chatWindow()));
    QCOMPARE(preview->conversationId(), kChannel);
    QCOMPARE(preview->history()->shownMessageCount(), 45);
    QCOMPARE(m_program.rig->server.requestsTo(kJoinPath).size(), 1);
}

// In a window narrow enough for one panel, the preview of a market channel is on top; the
// user follows it: the followed channel's own window, shown in the preview's place, asks for
// its posts at once and shows them. It used to wait for a panel slide that never came (the
// content panel was up already), "Loading ..." over an empty board for over 20 s.
void tst_ChannelPreviewFlow::followingInOnePanelShowsThePostsAtOnce()
{
    QJsonObject record = ChannelTestService::channelRecord(kMarketChannel, QStringLiteral("Market pick"), QString());
    QList<QJsonObject> posts;
    for (int n = 3; n >= 1; --n) {
        posts.append(QJsonObject{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("CHANNEL_CHAT")},
                                 {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                                 {QStringLiteral("CHANNEL_ID"), kMarketChannel},
                                 {QStringLiteral("MESSAGE_ID"), QStringLiteral("m%1").arg(n)},
                                 {QStringLiteral("MESSAGE_BODY"), QStringLiteral("pick %1").arg(n)},
                                 {QStringLiteral("SEND_TIME_IN_GMT"), double(n) * 1000}});
    }
    m_channels->addChannel(record, {{QStringLiteral("u_owner"), QStringLiteral("OWNER")}}, posts);
    MessengerMainWindow *window = m_program.desktop->mainWindow();
    window->resize(600, 560);
    QTRY_COMPARE(window->windowMode(), OnePanelMode);

    emit window->command(CMD_ChannelPreview, QVariant(kMarketChannel));
    QTRY_VERIFY_WITH_TIMEOUT(window->channelPreviewWindow()
                                     && window->channelPreviewWindow()->conversationId() == kMarketChannel
                                     && window->channelPreviewWindow()->history()->messageWidget(QStringLiteral("m3")),
                             kCoreWaitMs);
    ChatWindowForChannelPreview *preview = window->channelPreviewWindow();
    QTRY_VERIFY(shownOnTop(window->contentPanel(), preview));
    QTest::mouseClick(preview->joinButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->sidePanel()->conversationTab()->chatWidget(kMarketChannel), kCoreWaitMs);
    ChatWidget *followed = window->sidePanel()->conversationTab()->chatWidget(kMarketChannel);
    QTRY_VERIFY_WITH_TIMEOUT(followed->hasChatWindow() && window->contentPanel()->currentChatWindow() == followed->chatWindow(),
                             kCoreWaitMs);
    ChatWindow *chat = followed->chatWindow();
    QTRY_VERIFY(shownOnTop(window->contentPanel(), chat));
    QVERIFY2(QTest::qWaitFor([&] { return chat->history()->isMessageShown(QStringLiteral("m3")); }, kPromptMs),
             "the followed channel shows no post");
    QVERIFY(chat->history()->isMessageShown(QStringLiteral("m1")));
}

QTEST_MAIN(tst_ChannelPreviewFlow)
#include "tst_channelpreviewflow.moc"
