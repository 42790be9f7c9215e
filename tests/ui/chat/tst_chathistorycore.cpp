#include "appearance/ThemeHandler.h"
#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatMessageContainer.h"
#include "chat/ChatWindow.h"
#include "kit/CustomScrollArea.h"
#include "model/control/SeenMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "support/CoreOnServers.h"
#include "localstack/ProsodyRig.h"
#include "support/UiRecords.h"
#include "support/WebApiServerRig.h"
#include "testserver/ChatArchiveTestService.h"
#include "xmpp/ServerInfo.h"

#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("history-user-pw");
const QString kPeer = QStringLiteral("bob");
const QString kPeerPassword = QStringLiteral("history-bob-pw");
const QString kArchivePartner = QStringLiteral("carol");
constexpr int kArchiveMessages = 45;
constexpr int kWaitMs = 20000;

// A chat window wired to the user's core as the list entry and the main window wire it:
// its requests to the central manager, the answers about its conversation back to it.
struct WiredWindow {
    WiredWindow(CoreOnServers &core, const QString &partner)
    {
        window.resize(480, 600);
        window.setChatWidgetData(UiRecords::row(partner, ConversationType::User));
        QObject::connect(&window, &ChatWindow::command, &core.manager, [this, &core](Command command, QVariant value) {
            if (command == CMD_ChatGetMessages)
                requests << value.value<MessageRequest>().fromMessageId();
            core.manager.processCommand(command, value);
        });
        QObject::connect(&window, &ChatWindow::seenRequest, &window, &ChatWindow::seen);
        QObject::connect(&core.manager, &CommandReceiver::commandResponse, &window,
                         [this](Command command, QVariant value) { answer(command, value); });
    }

    void answer(Command command, const QVariant &value)
    {
        switch (command) {
        case CMD_ChatGetMessages:
            if (value.value<MessageReply>().conversationId() == window.conversationId())
                window.addMessageList(value.value<MessageReply>());
            break;
        case CMD_MessageAdded:
            if (value.value<Message>().from() == window.conversationId())
                window.addNewMessage(value.value<Message>());
            break;
        case CMD_MessagePairAdded:
            if (value.value<MessagePair>().from() == window.conversationId())
                window.addMessagePair(value.value<MessagePair>());
            break;
        default:
            break;
        }
    }

    bool open()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        window.showChatWindow(true);
        return true;
    }

    ChatWindow window;
    QStringList requests;
};

} // namespace

// The chat window against the user's whole core on the private chat server, with the test
// server as web API and chat archive, and a partner's messaging client.
class tst_ChatHistoryCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partnersMessageShowsAndIsSeen();
    void archiveIsPagedToItsEndOnce();
    void windowMadeAgainShowsTheStoredMessages();

private:
    QString user() const { return web.service.issuedUsername(); }

    ProsodyRig rig;
    WebApiServerRig web;
    ChatArchiveTestService archive{&web.server, &web.service};
    std::unique_ptr<ChatPeer> peer;
    std::unique_ptr<CoreOnServers> core;
};

void tst_ChatHistoryCore::initTestCase()
{
    ThemeHandler::instance();
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, web, kPassword, kPeer, kPeerPassword, &error), qPrintable(error));
    core = std::make_unique<CoreOnServers>();
    QVERIFY(core->start());
    peer = std::make_unique<ChatPeer>();
    ServerInfo info;
    info.fromJson(rig.serverRecord(kPeer, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
    QVERIFY(peer->signIn(info));
}

// The partner writes while the chat is open: the message goes into its day on the board and
// the partner hears that it was seen.
void tst_ChatHistoryCore::partnersMessageShowsAndIsSeen()
{
    WiredWindow wired(*core, kPeer);
    QVERIFY(wired.open());
    Message message(MessageMajorType::SimpleChat, kPeer, QString(), QStringLiteral("hello from bob"));
    message.setMessageId(QStringLiteral("live1"));
    message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(peer->send(message, user()));
    QTRY_VERIFY_WITH_TIMEOUT(wired.window.isMessageShown(QStringLiteral("live1")), kWaitMs);
    const ChatMessageContainer *day = wired.window.containerOf(QStringLiteral("live1"));
    QCOMPARE(day, wired.window.containerForDay(ChatWindow::dayKey(message.sendTimeInGmt())));
    QCOMPARE(wired.window.messageWidget(QStringLiteral("live1"))->getMessage().messageBody(),
             QStringLiteral("hello from bob"));
    QTRY_VERIFY_WITH_TIMEOUT(!peer->arrivedOfMinorType(MessageMinorType::Seen).isEmpty(), kWaitMs);
    const SeenMessage seen(peer->arrivedOfMinorType(MessageMinorType::Seen).last());
    QVERIFY(seen.messageIds().contains(QStringLiteral("live1")));
}

// Scrolling up through the archive brings every message once; no page is asked for twice
// and none after the archive's end.
void tst_ChatHistoryCore::archiveIsPagedToItsEndOnce()
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - kArchiveMessages * 3600000LL;
    for (int i = 0; i < kArchiveMessages; ++i)
        archive.addMessage(kArchivePartner, QStringLiteral("h%1").arg(i, 2, 10, QLatin1Char('0')),
                           start + i * 3600000LL);
    WiredWindow wired(*core, kArchivePartner);
    QVERIFY(wired.open());
    QScrollBar *bar = wired.window.scrollArea()->verticalScrollBar();
    const auto scrolledToEnd = [&] {
        // The user turns the wheel up at the top of the view.
        bar->setValue(1);
        bar->setValue(0);
        return !wired.window.canFetchMore();
    };
    QVERIFY(QTest::qWaitFor(scrolledToEnd, kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(wired.window.shownMessageCount(), kArchiveMessages, kWaitMs);
    const QStringList asked = wired.requests;
    QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
    for (int i = 0; i < 5; ++i) {
        wired.window.pagingGuard()->stop();
        scrolledToEnd();
    }
    QCOMPARE(wired.requests, asked);
    QVERIFY(wired.window.isMessageShown(QStringLiteral("h00")));
}

// A chat whose window is made again in the same run (its first released by the open-window
// limit) shows what the device holds at once, though the archive lacks the chat.
void tst_ChatHistoryCore::windowMadeAgainShowsTheStoredMessages()
{
    const QString partner = kPeer;
    const QStringList ids{QStringLiteral("again1"), QStringLiteral("again2")};
    for (const QString &id : ids) {
        Message message(MessageMajorType::SimpleChat, partner, QString(), QStringLiteral("kept ") + id);
        message.setMessageId(id);
        message.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(peer->send(message, user()));
    }
    {
        WiredWindow first(*core, partner);
        QVERIFY(first.open());
        QTRY_VERIFY_WITH_TIMEOUT(first.window.isMessageShown(ids.last()), kWaitMs);
    }
    WiredWindow again(*core, partner);
    QVERIFY(again.open());
    QTRY_VERIFY_WITH_TIMEOUT(again.window.isMessageShown(ids.first()) && again.window.isMessageShown(ids.last()),
                             kWaitMs);
}

QTEST_MAIN(tst_ChatHistoryCore)
#include "tst_chathistorycore.moc"
