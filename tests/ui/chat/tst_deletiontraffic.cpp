#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/DesktopOnServers.h"

#include "BoardFixture.h"

#include <QtTest>

namespace {

const QString kPeer = QStringLiteral("bob");
constexpr int kWaitMs = DesktopOnServers::WaitMs;

} // namespace

// The chat window in the whole program signed in on the private chat server, against the
// partner's messaging client: what the user deletes, and for whom, is what the partner gets.
class tst_DeletionTraffic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deletionsReachOnlyWhomTheyAreFor();

private:
    // Selects the message's bubble alone and confirms its deletion, the option as given.
    void deleteOne(const QString &id, bool forBoth);

    DesktopOnServers m_servers;
    ChatPeer *peer = nullptr;
    ChatWindow *window = nullptr;
};

void tst_DeletionTraffic::initTestCase()
{
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    QString error;
    QVERIFY2(m_servers.start({kPeer}, QSize(900, 600), &error), qPrintable(error));
    peer = m_servers.peer(kPeer);
    window = m_servers.openChat(kPeer);
    QVERIFY(window);
}

void tst_DeletionTraffic::deleteOne(const QString &id, bool forBoth)
{
    ChatMessageWidget *bubble = window->messageWidget(id);
    QVERIFY(bubble);
    window->board()->layout()->activate();
    const QPoint centre = bubble->mapTo(window->board(), bubble->rect().center());
    BoardFixture::drag(window->board(), centre, centre + QPoint(0, 15));
    QCOMPARE(window->selectedMessageCount(), 1);
    window->deleteMessageSLOTForTitle();
    DeleteMessage *popup = DeleteMessage::instance();
    QCOMPARE(!popup->deleteOption()->isHidden(), forBoth);
    popup->deleteButton()->click();
}

// The user's own message deleted for both leaves the window and reaches the partner as a
// deletion for the receiver too; the partner's message deleted for the user alone leaves the
// window and never reaches the partner, whose next message still arrives.
void tst_DeletionTraffic::deletionsReachOnlyWhomTheyAreFor()
{
    window->board()->deselectAllMessage();
    const Message outgoing(MessageMajorType::SimpleChat, Globals::userName(), kPeer, QStringLiteral("mine to take back"));
    window->command(CMD_SendMessage, QVariant::fromValue(outgoing));
    QVERIFY(QTest::qWaitFor([this] { return window->history()->shownMessageCount() == 1; }, kWaitMs));
    QVERIFY(QTest::qWaitFor([this] { return !peer->arrivedOfMinorType(MessageMinorType::Text).isEmpty(); }, kWaitMs));
    const QString mine = peer->arrivedOfMinorType(MessageMinorType::Text).first().messageId();
    QVERIFY(window->messageWidget(mine));

    Message incoming(MessageMajorType::SimpleChat, kPeer, QString(), QStringLiteral("theirs to hide"));
    incoming.setMessageId(QStringLiteral("theirs1"));
    incoming.setSendTimeInGmt(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(peer->send(incoming, Globals::userName()));
    QVERIFY(QTest::qWaitFor([this] { return window->messageWidget(QStringLiteral("theirs1")); }, kWaitMs));

    peer->arrived.clear();
    deleteOne(mine, true);
    QVERIFY(QTest::qWaitFor([this] { return !peer->arrivedOfMinorType(MessageMinorType::MessageDeleted).isEmpty(); },
                            kWaitMs));
    const MessageDeletedMessage told(peer->arrivedOfMinorType(MessageMinorType::MessageDeleted).first());
    QCOMPARE(told.messageIds(), QSet<QString>{mine});
    QVERIFY(told.deleteInReceiver());
    QVERIFY(QTest::qWaitFor([this, mine] { return !window->messageWidget(mine); }, kWaitMs));

    deleteOne(QStringLiteral("theirs1"), false);
    QVERIFY(QTest::qWaitFor([this] { return !window->messageWidget(QStringLiteral("theirs1")); }, kWaitMs));
    // A message sent after the deletion arrives, and no deletion came before it.
    const Message later(MessageMajorType::SimpleChat, Globals::userName(), kPeer, QStringLiteral("after"));
    window->command(CMD_SendMessage, QVariant::fromValue(later));
    QVERIFY(QTest::qWaitFor([this] { return !peer->arrivedOfMinorType(MessageMinorType::Text).isEmpty(); }, kWaitMs));
    QCOMPARE(peer->arrivedOfMinorType(MessageMinorType::MessageDeleted).size(), 1);
}

QTEST_MAIN(tst_DeletionTraffic)
#include "tst_deletiontraffic.moc"
