#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "chat/DeleteMessage.h"
#include "chat/MessageBoard.h"
#include "conversations/ChatWidget.h"
#include "conversations/ConversationTab.h"
#include "conversations/UnreadCountWidget.h"
#include "kit/DateConverter.h"
#include "kit/IconButtonUnreadCount.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"

#include "BoardFixture.h"

#include <QtTest>

namespace {

const QString kPeer = QStringLiteral("bob");
// Partners of their own, so that each test's chat starts empty.
const QString kDeletesNewest = QStringLiteral("carol");
const QString kDeletedForMe = QStringLiteral("dave");
const QString kDeletesUnread = QStringLiteral("erin");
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
    void deletedNewestGivesTheRowTheOneBefore_data();
    void deletedNewestGivesTheRowTheOneBefore();
    void unreadDeletedBySenderLeavesTheCounts();

private:
    // Selects the message's bubble alone and confirms its deletion, the option as given.
    void deleteOne(const QString &id, bool forBoth);
    // A text of the partner to the user; its id, empty when it failed. `sentAt`: the time its
    // client stamped it with as it went.
    QString partnerSends(const QString &partner, const QString &text, qint64 *sentAt = nullptr);
    // The partner takes its messages back, for the user too.
    bool partnerDeletes(const QString &partner, const QStringList &ids);
    // The partner's row, once listed; null when it is not.
    ChatWidget *rowOf(const QString &partner);
    int tabCount(int tab) const { return m_servers.tab()->tabButton(tab)->unreadCount(); }
    // The count the row's badge shows; 0 when it shows none.
    static int shownUnread(ChatWidget *row) { return row->unreadBadge()->isHidden() ? 0 : row->unreadBadge()->count(); }

    DesktopOnServers m_servers;
    ChatPeer *peer = nullptr;
    ChatWindow *window = nullptr;
};

void tst_DeletionTraffic::initTestCase()
{
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    QString error;
    QVERIFY2(m_servers.start({kPeer, kDeletesNewest, kDeletedForMe, kDeletesUnread}, QSize(900, 600), &error),
             qPrintable(error));
    peer = m_servers.peer(kPeer);
    window = m_servers.openChat(kPeer);
    QVERIFY(window);
}

void tst_DeletionTraffic::deleteOne(const QString &id, bool forBoth)
{
    QCOMPARE(BoardFixture::selectAlone(window, id), 1);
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

QString tst_DeletionTraffic::partnerSends(const QString &partner, const QString &text, qint64 *sentAt)
{
    Message message(MessageMajorType::SimpleChat, partner, QString(), text);
    message.generateMessageId();
    ChatPeer *peer = m_servers.peer(partner);
    QSignalSpy sent(&peer->client, &KelvaniXMPPClient::messageSent);
    if (!peer->send(message, Globals::userName()) || sent.isEmpty())
        return QString();
    if (sentAt)
        *sentAt = sent.last().first().value<Message>().sendTimeInGmt();
    return message.messageId();
}

bool tst_DeletionTraffic::partnerDeletes(const QString &partner, const QStringList &ids)
{
    MessageDeletedMessage deleted;
    deleted.setConversationId(Globals::userName());
    deleted.setConversationType(ConversationType::User);
    for (const QString &id : ids)
        deleted.addMessageId(id);
    deleted.setDeleteInReceiver(true);
    deleted.setDeleteTimestamp(ServerTime::currentMSecsSinceEpoch());
    Message message;
    message.setContent(deleted);
    message.setUserId(partner);
    message.setControlMessageConversationType(ConversationType::User);
    return m_servers.peer(partner)->send(message, Globals::userName());
}

ChatWidget *tst_DeletionTraffic::rowOf(const QString &partner)
{
    ChatWidget *row = nullptr;
    const bool listed = QTest::qWaitFor([&] { return (row = m_servers.tab()->chatWidget(partner)) != nullptr; }, kWaitMs);
    return listed ? row : nullptr;
}

void tst_DeletionTraffic::deletedNewestGivesTheRowTheOneBefore_data()
{
    QTest::addColumn<QString>("partner");
    QTest::addColumn<bool>("byPartner");
    QTest::newRow("the partner deletes its newest for both") << kDeletesNewest << true;
    QTest::newRow("the user deletes the newest for the user alone") << kDeletedForMe << false;
}

// Pins the row after its newest message is deleted: it shows the message that is the newest
// now, with that message's time, not an empty line under the deleted one's time; deleting
// that one too leaves the row empty.
void tst_DeletionTraffic::deletedNewestGivesTheRowTheOneBefore()
{
    QFETCH(QString, partner);
    QFETCH(bool, byPartner);
    qint64 olderAt = 0;
    const QString older = partnerSends(partner, QStringLiteral("the one before"), &olderAt);
    QVERIFY(!older.isEmpty());
    ChatWidget *row = rowOf(partner);
    QVERIFY(row);
    // The newest goes out later by the clock.
    QTRY_VERIFY(ServerTime::currentMSecsSinceEpoch() > olderAt + 5);
    const QString newest = partnerSends(partner, QStringLiteral("the newest"));
    QVERIFY(!newest.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), QStringLiteral("the newest"), kWaitMs);
    const int answered = m_servers.payloads<Conversation>(CMD_LastMessageDeleted).size();

    if (byPartner) {
        QVERIFY(partnerDeletes(partner, {newest}));
    } else {
        window = m_servers.openChat(partner);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->messageWidget(newest), kWaitMs);
        window->board()->deselectAllMessage();
        deleteOne(newest, false);
    }
    QTRY_COMPARE_WITH_TIMEOUT(row->lastMessageText(), QStringLiteral("the one before"), kWaitMs);
    // The row's time is that message's: as the core tells it, to the millisecond, and as
    // the row writes it.
    const QList<Conversation> told = m_servers.payloads<Conversation>(CMD_LastMessageDeleted).mid(answered);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last().lastMessageTime(), olderAt);
    QCOMPARE(row->timeText(), DateConverter::listDateText(QDateTime::fromSecsSinceEpoch(olderAt / 1000)));

    if (byPartner) {
        QVERIFY(partnerDeletes(partner, {older}));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!window->messageWidget(newest), kWaitMs);
        deleteOne(older, false);
    }
    QTRY_VERIFY_WITH_TIMEOUT(row->lastMessageText().isEmpty(), kWaitMs);
}

// Pins the counts of unread messages their sender takes back: the row's badge and the tabs'
// drop with each, whether it was the newest or an older one, while the chat stays closed.
void tst_DeletionTraffic::unreadDeletedBySenderLeavesTheCounts()
{
    const int chatsBefore = tabCount(ConversationTab::ChatsTab);
    const int allBefore = tabCount(ConversationTab::MergedTab);
    const QString first = partnerSends(kDeletesUnread, QStringLiteral("unread one"));
    QVERIFY(!first.isEmpty());
    ChatWidget *row = rowOf(kDeletesUnread);
    QVERIFY(row);
    QTRY_COMPARE_WITH_TIMEOUT(shownUnread(row), 1, kWaitMs);
    const QString second = partnerSends(kDeletesUnread, QStringLiteral("unread two"));
    const QString third = partnerSends(kDeletesUnread, QStringLiteral("unread three"));
    QVERIFY(!second.isEmpty() && !third.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(shownUnread(row), 3, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::ChatsTab), chatsBefore + 3, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::MergedTab), allBefore + 3, kWaitMs);

    // An older one: the line stays, the counts drop.
    QVERIFY(partnerDeletes(kDeletesUnread, {second}));
    QTRY_COMPARE_WITH_TIMEOUT(shownUnread(row), 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::ChatsTab), chatsBefore + 2, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::MergedTab), allBefore + 2, kWaitMs);
    QCOMPARE(row->lastMessageText(), QStringLiteral("unread three"));

    // The newest: the line goes back to the one before, the counts drop again.
    QVERIFY(partnerDeletes(kDeletesUnread, {third}));
    QTRY_COMPARE_WITH_TIMEOUT(shownUnread(row), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::ChatsTab), chatsBefore + 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::MergedTab), allBefore + 1, kWaitMs);
    QCOMPARE(row->lastMessageText(), QStringLiteral("unread one"));

    // The same deletion again takes nothing more.
    QVERIFY(partnerDeletes(kDeletesUnread, {third}));
    QVERIFY(partnerDeletes(kDeletesUnread, {first}));
    QTRY_COMPARE_WITH_TIMEOUT(shownUnread(row), 0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::ChatsTab), chatsBefore, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabCount(ConversationTab::MergedTab), allBefore, kWaitMs);
}

QTEST_MAIN(tst_DeletionTraffic)
#include "tst_deletiontraffic.moc"
