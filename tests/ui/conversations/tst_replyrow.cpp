#include "chat/ChatWindow.h"
#include "composer/CustomTextEdit.h"
#include "composer/MessageEditingWidget.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/SidePanel.h"
#include "model/entity/Contact.h"
#include "model/control/SeenMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/ServerTime.h"
#include "shell/MessengerMainWindow.h"
#include "support/CoreOnServers.h"
#include "support/SignedInDesktop.h"
#include "localstack/ProsodyRig.h"
#include "testserver/ConversationListTestService.h"
#include "xmpp/ServerInfo.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

constexpr int kWaitMs = SignedInDesktop::WaitMs;

const QString kPassword = QStringLiteral("reply-row-user-pw");
const QString kPeerPassword = QStringLiteral("reply-row-peer-pw");
// The partner whose chat the user opens from the list, where its first message put it.
const QString kListed = QStringLiteral("bob");
// Partners the user starts a chat with from their contact, one per case.
const QString kStartedActive = QStringLiteral("carol");
const QString kStartedElsewhere = QStringLiteral("dave");

} // namespace

// The whole program signed in on the private chat server, its main window shown, talking
// with other accounts' messaging clients: what the list's row of a chat shows while the two
// write to each other, with the window the user works in or another one active.
class tst_ReplyRow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replyReplacesTheOwnTextInTheRow_data();
    void replyReplacesTheOwnTextInTheRow();

private:
    QString user() const { return program.rig->service.issuedUsername(); }
    MessengerMainWindow *window() const { return program.desktop->mainWindow(); }
    ConversationTab *tab() const { return window()->sidePanel()->conversationTab(); }
    bool peerSends(const QString &peer, const QString &text);
    bool peerReportsSeen(const QString &peer, const QString &messageId);
    // What the window manager does for the window a user clicks into.
    static bool activate(QWidget *topLevel);

    SignedInDesktop program;
    ProsodyRig rig;
    std::unique_ptr<ConversationListTestService> conversations;
    std::map<QString, std::unique_ptr<ChatPeer>> peers;
    // Stands for the other program a user switches to.
    QWidget elsewhere;
};

void tst_ReplyRow::initTestCase()
{
    QString error;
    QVERIFY2(CoreOnServers::prepareServers(rig, *program.rig, kPassword, kListed, kPeerPassword, &error),
             qPrintable(error));
    for (const QString &name : {kStartedActive, kStartedElsewhere})
        QVERIFY2(rig.addAccount(name, kPeerPassword), qPrintable(rig.errorString()));
    conversations = std::make_unique<ConversationListTestService>(&program.rig->server, &program.rig->service);
    QVERIFY(program.start());
    QTRY_VERIFY_WITH_TIMEOUT(window() && window()->isVisible(), kWaitMs);
    window()->resize(900, 640);
    for (const QString &name : {kListed, kStartedActive, kStartedElsewhere}) {
        auto peer = std::make_unique<ChatPeer>();
        ServerInfo info;
        info.fromJson(rig.serverRecord(name, kPeerPassword, QStringLiteral("tls"), QStringLiteral("plain")));
        QVERIFY(peer->signIn(info));
        peers[name] = std::move(peer);
    }
    elsewhere.resize(200, 200);
    elsewhere.show();
    QVERIFY(activate(window()));
}

void tst_ReplyRow::cleanupTestCase()
{
    program.desktop.reset();
    peers.clear();
}

bool tst_ReplyRow::peerSends(const QString &peer, const QString &text)
{
    Message message(MessageMajorType::SimpleChat, peer, QString(), text);
    message.generateMessageId();
    message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    return peers.at(peer)->send(message, user());
}

bool tst_ReplyRow::peerReportsSeen(const QString &peer, const QString &messageId)
{
    SeenMessage notice;
    notice.set(user(), messageId, {messageId});
    notice.setSeenTime(ServerTime::currentMSecsSinceEpoch());
    Message receipt;
    receipt.setContent(notice);
    receipt.setUserId(peer);
    receipt.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    return peers.at(peer)->send(receipt, user());
}

bool tst_ReplyRow::activate(QWidget *topLevel)
{
    topLevel->activateWindow();
    QApplication::setActiveWindow(topLevel);
    return QTest::qWaitForWindowActive(topLevel);
}

void tst_ReplyRow::replyReplacesTheOwnTextInTheRow_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("startedFromContact");
    QTest::addColumn<bool>("activeWhenReplied");
    QTest::newRow("opened from the list, window active") << kListed << false << true;
    QTest::newRow("opened from the list, another window active") << kListed << false << false;
    QTest::newRow("started from the contact, window active") << kStartedActive << true << true;
    QTest::newRow("started from the contact, another window active") << kStartedElsewhere << true << false;
}

// The user writes in the chat, then the partner answers: the row shows the answer as the
// chat's last message, whether or not the user's window is the active one by then.
void tst_ReplyRow::replyReplacesTheOwnTextInTheRow()
{
    QFETCH(QString, peer);
    QFETCH(bool, startedFromContact);
    QFETCH(bool, activeWhenReplied);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString own = QStringLiteral("own words, ") + tag;
    const QString reply = QStringLiteral("the answer, ") + tag;
    ChatPeer *partner = peers.at(peer).get();

    QVERIFY(activate(window()));
    if (startedFromContact) {
        Contact contact;
        contact.setMemberID(peer);
        contact.setFirstName(peer);
        window()->startMessaging(contact);
    } else if (!tab()->chatWidget(peer)) {
        QVERIFY(peerSends(peer, QStringLiteral("hello from ") + peer));
        QTRY_VERIFY_WITH_TIMEOUT(tab()->chatWidget(peer), kWaitMs);
        tab()->selectChat(peer);
    }
    QTRY_VERIFY_WITH_TIMEOUT(tab()->chatWidget(peer) && tab()->chatWidget(peer)->hasChatWindow()
                                     && tab()->chatWidget(peer)->chatWindow()->isVisible(),
                             kWaitMs);
    ChatWidget *entry = tab()->chatWidget(peer);
    CustomTextEdit *input = entry->chatWindow()->composer()->input();
    QTest::keyClicks(input, own);
    QTest::keyClick(input, Qt::Key_Return);
    const auto arrived = [partner] {
        const QList<Message> texts = partner->arrivedOfMinorType(MessageMinorType::Text);
        return texts.isEmpty() ? Message() : texts.last();
    };
    QTRY_COMPARE_WITH_TIMEOUT(arrived().messageBody(), own, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(entry->lastMessageText(), own, kWaitMs);

    if (!activeWhenReplied) {
        QVERIFY(activate(&elsewhere));
        QVERIFY(!window()->isActiveWindow());
    }
    // The partner's program, as a user types in it: typing, the text read, the answer, the
    // typing over.
    partner->client.sendChatState(user(), true);
    QVERIFY(peerReportsSeen(peer, arrived().messageId()));
    QVERIFY(peerSends(peer, reply));
    partner->client.sendChatState(user(), false);
    QTRY_COMPARE_WITH_TIMEOUT(entry->lastMessageText(), reply, kWaitMs);
    QCOMPARE(tab()->listedIds().value(0), peer);
}

QTEST_MAIN(tst_ReplyRow)
#include "tst_replyrow.moc"
