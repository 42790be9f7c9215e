#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowForChannelPreview.h"
#include "chat/ChatWindowTitle.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "conversations/SidePanelHeader.h"
#include "kit/PopupManager.h"
#include "kit/SearchBar.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/PollData.h"
#include "platform/Logger.h"
#include "shell/MessengerMainWindow.h"
#include "support/DesktopOnServers.h"
#include "support/LogCapture.h"
#include "support/SignedWebRequest.h"
#include "support/StanzaText.h"
#include "support/WireStanza.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ServiceNotices.h"
#include "testserver/UserListTestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

namespace {

// The channel's owner, whose client posts through the web API, and a third account that
// only speaks on the chat server.
const QString kOwner = QStringLiteral("sara");
const QString kOwnerPhone = QStringLiteral("989120000002");
const QString kOwnerToken = QStringLiteral("token-of-the-owner");
const QString kStranger = QStringLiteral("mallory");
const QString kChannel = QStringLiteral("sara_news");
const QByteArray kSendPostPath = "GAPI/channels/sendmessage/";
const QByteArray kCreatePath = "GAPI/channels/create/";
const QByteArray kJoinPath = "GAPI/channels/join/";
// A channel the signed-in user owns, alone in it at sign-in.
const QString kOwnChannel = QStringLiteral("dara_notes");
const QString kRefusedLine = QStringLiteral("no editor of channel ") + kChannel;
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kWindowSize(1280, 760);

enum class PostKind { Text, Poll };

// A post as the owner's client makes it.
Message postOf(PostKind kind, const QString &words)
{
    Message post;
    if (kind == PostKind::Poll) {
        PollData poll;
        poll.setPollId(QStringLiteral("poll-%1").arg(QDateTime::currentMSecsSinceEpoch()));
        poll.setQuestion(words);
        poll.setOptions({{QStringLiteral("1"), PollOption(QStringLiteral("1"), QStringLiteral("yes"), false)},
                         {QStringLiteral("2"), PollOption(QStringLiteral("2"), QStringLiteral("no"), false)}});
        post = Message(MessageMajorType::ChannelChat, kOwner, kChannel, poll);
    } else {
        post = Message(MessageMajorType::ChannelChat, kOwner, kChannel, words);
        post.setSendTimeToNow();
    }
    post.generateMessageId();
    return post;
}

} // namespace

Q_DECLARE_METATYPE(PostKind)

// The program signed in on prosody and the test web API as a follower of another account's
// channel, the channel open: the service routes each post to the followers from the
// channel's address as it takes it (as the local stack wires it), and the follower's running
// program shows it at once; a third account's post in the channel's name is no post.
class tst_ChannelPostsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ownersPostsReachTheOpenChannel_data();
    void ownersPostsReachTheOpenChannel();
    void postsFromAnotherAddressAreRefused_data();
    void postsFromAnotherAddressAreRefused();
    void channelMadeByAnotherIsFoundAndFollowed_data();
    void channelMadeByAnotherIsFoundAndFollowed();
    void ownersHeaderCountsANewFollower();

private:
    // The owner's client posts in `channel`; the web API's result code.
    int ownerPosts(const Message &post, const QString &channel = kChannel);
    ChatWindow *openChannel() { return m_servers.openFromTab(ConversationTab::ChannelsTab, kChannel); }

    DesktopOnServers m_servers;
    std::unique_ptr<ChannelTestService> m_channels;
    std::unique_ptr<UserListTestService> m_userList;
    std::unique_ptr<ServiceNotices> m_notices;
    QNetworkAccessManager m_network;
};

void tst_ChannelPostsFlow::initTestCase()
{
    WebApiTestService &service = m_servers.program.rig->service;
    TestHttpServer &server = m_servers.program.rig->server;
    service.addAccount(kOwnerPhone, kOwner, kOwnerToken, {});
    m_channels = std::make_unique<ChannelTestService>(&server, &service);
    QJsonObject record = ChannelTestService::channelRecord(kChannel, QStringLiteral("Sara's news"), QString());
    record.insert(QStringLiteral("OwnerUsername"), kOwner);
    m_channels->addChannel(record, {{kOwner, QStringLiteral("OWNER")}, {service.issuedUsername(), QStringLiteral("MEMBER")}});
    QJsonObject own = ChannelTestService::channelRecord(kOwnChannel, QStringLiteral("Dara's notes"), QString());
    own.insert(QStringLiteral("OwnerUsername"), service.issuedUsername());
    m_channels->addChannel(own, {{service.issuedUsername(), QStringLiteral("OWNER")}});
    m_userList = std::make_unique<UserListTestService>(&server, &service, nullptr, m_channels.get());
    QString error;
    QVERIFY2(m_servers.startServers({kOwner, kStranger}, &error), qPrintable(error));
    m_notices = std::make_unique<ServiceNotices>(m_servers.rig.serviceNoticesPath(), m_servers.rig.host());
    m_channels->setPosted([this](const QString &id, const QString &follower, const QJsonObject &post) {
        QVERIFY(m_notices->post(id, follower, post));
    });
    QVERIFY2(m_servers.startProgram(kWindowSize, &error), qPrintable(error));
}

int tst_ChannelPostsFlow::ownerPosts(const Message &post, const QString &channel)
{
    const SignedWebRequest owner(&m_network, m_servers.program.rig->server.baseUrl(), kOwner, kOwnerToken);
    // The fields the owner's client sends for a post.
    const QJsonObject body{{QStringLiteral("MessageID"), post.messageId()},
                           {QStringLiteral("MessageBody"), post.messageBody()},
                           {QStringLiteral("MessageParams"), post.toMetaJson()},
                           {QStringLiteral("ChannelID"), channel}};
    return owner.resultCode(kSendPostPath, body, kWaitMs);
}

void tst_ChannelPostsFlow::ownersPostsReachTheOpenChannel_data()
{
    QTest::addColumn<PostKind>("kind");
    QTest::newRow("a text") << PostKind::Text;
    QTest::newRow("a poll") << PostKind::Poll;
}

// With the channel open, and a one-to-one chat above it in the list of all conversations,
// the owner posts: the follower's open channel shows the post without being reopened, and
// the channel's row names it and moves above the chat.
void tst_ChannelPostsFlow::ownersPostsReachTheOpenChannel()
{
    QFETCH(PostKind, kind);
    ChatWindow *window = openChannel();
    QVERIFY(window);
    // A text of the third account puts its chat at the list's top.
    const QString above = m_servers.peerSends(kStranger, QStringLiteral("hello from %1").arg(QTest::currentDataTag()));
    QVERIFY(!above.isEmpty());
    ConversationTab *tab = m_servers.tab();
    // The list of all conversations, the channel still open beside it.
    QTest::mouseClick(tab->tabButton(ConversationTab::MergedTab), Qt::LeftButton);
    QCOMPARE(m_servers.shownChat(kChannel), window);
    QVERIFY(QTest::qWaitFor([&] { return tab->chatWidget(kStranger) && tab->listedIds().indexOf(kStranger) == 0; }, kWaitMs));
    ChatWidget *row = tab->chatWidget(kChannel);
    QVERIFY(row);
    const QString before = row->lastMessageText();

    const Message post = postOf(kind, QStringLiteral("news of %1").arg(QTest::currentDataTag()));
    QCOMPARE(ownerPosts(post), 200);
    QVERIFY2(QTest::qWaitFor([&] { return window->history()->isMessageShown(post.messageId()); }, kWaitMs),
             "the post is not shown in the open channel");
    QCOMPARE(m_servers.shownChat(kChannel), window);
    QVERIFY(QTest::qWaitFor([&] { return row->lastMessageText() != before; }, kWaitMs));
    if (kind == PostKind::Text)
        QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), post.messageBody(), kWaitMs);
    QVERIFY(QTest::qWaitFor([&] { return tab->listedIds().indexOf(kChannel) < tab->listedIds().indexOf(kStranger); }, kWaitMs));
}

void tst_ChannelPostsFlow::postsFromAnotherAddressAreRefused_data()
{
    QTest::addColumn<QString>("claimedAuthor");
    QTest::newRow("claiming the owner") << kOwner;
    QTest::newRow("claiming the channel's address") << kChannel;
}

// The third account writes a post of the channel on the wire itself, its bodies naming the
// owner or the channel as the author: the chat server names the third account as the
// sender, so the follower's program refuses it: the open channel does not show it and the
// row keeps its text; the owner's next post still shows.
void tst_ChannelPostsFlow::postsFromAnotherAddressAreRefused()
{
    QFETCH(QString, claimedAuthor);
    ChatWindow *window = openChannel();
    QVERIFY(window);
    ChatWidget *row = m_servers.tab()->chatWidget(kChannel);
    QVERIFY(row);
    const QString before = row->lastMessageText();

    const LogCapture log(Logger::Warning);
    const QString forgedId = QStringLiteral("forged-%1").arg(QDateTime::currentMSecsSinceEpoch());
    TestSupport::StanzaBodies bodies = TestSupport::textMessageBodies(QStringLiteral("CHANNEL_CHAT"), ServerTime::currentMSecsSinceEpoch());
    bodies << qMakePair(QStringLiteral("CHANNEL_ID"), kChannel) << qMakePair(QStringLiteral("USER_ID"), claimedAuthor)
           << qMakePair(QStringLiteral("FROM"), kChannel);
    const QString to = m_servers.user() + QLatin1Char('@') + m_servers.rig.host();
    const WireStanza forged(TestSupport::messageStanza(QString(), to, QStringLiteral("chat"), forgedId, bodies,
                                                       QStringLiteral("forged news")));
    QVERIFY(m_servers.peer(kStranger)->client.sendPacket(forged));
    QVERIFY2(QTest::qWaitFor([&] { return !log.linesWith(forgedId).filter(kRefusedLine).isEmpty(); }, kWaitMs),
             "the forged post was not refused");

    const Message genuine = postOf(PostKind::Text, QStringLiteral("after a forgery claiming %1").arg(claimedAuthor));
    QCOMPARE(ownerPosts(genuine), 200);
    QVERIFY(QTest::qWaitFor([&] { return window->history()->isMessageShown(genuine.messageId()); }, kWaitMs));
    QVERIFY(!window->history()->isMessageShown(forgedId));
    // The row follows the chat's newest on its own road, after the bubble.
    QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), genuine.messageBody(), kWaitMs);
}

void tst_ChannelPostsFlow::channelMadeByAnotherIsFoundAndFollowed_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("typed");
    QTest::newRow("its id") << "sara_chan5" << "sara_chan5";
    QTest::newRow("its id written with @") << "sara_chan6" << "@sara_chan6";
}

// The owner makes a channel through the web API while the user's program runs; the user types
// its id in the search bar: no list holds it, so Enter asks the service, which opens its
// preview; Follow makes the user a follower, the channel is listed and open, and the owner's
// next post shows in it at once. Before, Enter on a search that found nothing did nothing, so
// a channel was found only once it was followed.
void tst_ChannelPostsFlow::channelMadeByAnotherIsFoundAndFollowed()
{
    QFETCH(QString, channel);
    QFETCH(QString, typed);
    const SignedWebRequest owner(&m_network, m_servers.program.rig->server.baseUrl(), kOwner, kOwnerToken);
    // The fields the owner's client sends for a new channel without a picture.
    const QJsonObject made{{QStringLiteral("ChannelID"), channel},
                           {QStringLiteral("Name"), QStringLiteral("Sara's channel")},
                           {QStringLiteral("Description"), QStringLiteral("made just now")},
                           {QStringLiteral("AvatarURL"), QString()},
                           {QStringLiteral("AvatarThumbnailURL"), QString()},
                           {QStringLiteral("ReplyAllowed"), QStringLiteral("0")},
                           {QStringLiteral("CategoryID"), QStringLiteral("1")},
                           {QStringLiteral("Members"), QJsonArray()}};
    QCOMPARE(owner.resultCode(kCreatePath, made, kWaitMs), 200);

    MessengerMainWindow *window = m_servers.window();
    QVERIFY(m_servers.activate(window));
    SearchBar *search = m_servers.sidePanel()->header()->searchBar();
    search->clear();
    m_servers.sidePanel()->focusOnSearchInput();
    QWidget *input = QApplication::focusWidget();
    QVERIFY(input && search->isAncestorOf(input));
    QTest::keyClicks(input, typed);
    QTRY_COMPARE(m_servers.tab()->currentFilter().searchText(), typed.toLower());
    // No list holds it: the search shows nothing.
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.tab()->listedIds().isEmpty(), kWaitMs);
    QTest::keyClick(input, Qt::Key_Return);
    QVERIFY2(QTest::qWaitFor([&] { return window->channelPreviewWindow()
                                          && window->channelPreviewWindow()->conversationId() == channel
                                          && window->channelPreviewWindow()->isVisible(); }, kWaitMs),
             "Enter opened no preview of the channel");
    ChatWindowForChannelPreview *preview = window->channelPreviewWindow();
    QTRY_VERIFY(preview->joinButton()->isVisible());

    QTest::mouseClick(preview->joinButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_channels->roleIn(channel, m_servers.user()), QStringLiteral("MEMBER"), kWaitMs);
    // The preview shows the channel too until the followed channel's own window takes its
    // place; only that one shows the posts that come after.
    QVERIFY(QTest::qWaitFor([&] {
        ChatWindow *shown = m_servers.shownChat(channel);
        return shown && shown != window->channelPreviewWindow();
    }, kWaitMs));
    ChatWindow *followed = m_servers.shownChat(channel);
    // The list takes the followed channel on its own road, after the window shows it.
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.tab()->chatWidget(channel), kWaitMs);

    const Message post = postOf(PostKind::Text, QStringLiteral("first post of %1").arg(channel));
    QCOMPARE(ownerPosts(post, channel), 200);
    QVERIFY2(QTest::qWaitFor([&] { return followed->history()->isMessageShown(post.messageId()); }, kWaitMs),
             "the owner's post is not shown in the followed channel");
    search->clear();
}

// The user's own channel, open with one member; another account follows it. Opening the
// profile brings the server's record, and the open channel's header counts what the profile
// counts: two members (the header kept the count it was opened with).
void tst_ChannelPostsFlow::ownersHeaderCountsANewFollower()
{
    ChatWindow *window = m_servers.openFromTab(ConversationTab::ChannelsTab, kOwnChannel);
    QVERIFY(window);
    const QString one = window->title()->subtitle();
    QVERIFY2(one.startsWith(QStringLiteral("1 ")), qPrintable(one));

    const SignedWebRequest follower(&m_network, m_servers.program.rig->server.baseUrl(), kOwner, kOwnerToken);
    QCOMPARE(follower.resultCode(kJoinPath, {{QStringLiteral("ChannelID"), kOwnChannel}}, kWaitMs), 200);
    QCOMPARE(m_channels->followersOf(kOwnChannel).size(), 2);

    emit m_servers.window()->command(CMD_ChannelOpenProfile, QVariant(kOwnChannel));
    QTRY_VERIFY_WITH_TIMEOUT(window->title()->subtitle().startsWith(QStringLiteral("2 ")), kWaitMs);
    PopupManager::hideActivePopUp();
}

QTEST_MAIN(tst_ChannelPostsFlow)
#include "tst_channelpostsflow.moc"
