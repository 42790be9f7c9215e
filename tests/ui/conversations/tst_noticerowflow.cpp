#include "conversations/ChatWidget.h"
#include "model/control/ChannelControlMessages.h"
#include "model/entity/MemberRole.h"
#include "model/message/MessageEnums.h"
#include "support/DesktopOnServers.h"
#include "support/LogCapture.h"

#include <QtTest>

namespace {

// The owner of a channel the user follows, who also writes to the user.
const QString kOwner = QStringLiteral("omid");
const QString kChannel = QStringLiteral("omid_news");
const int kWaitMs = DesktopOnServers::WaitMs;

} // namespace

// The program signed in on prosody and the test web API as a channel's follower, to whom
// the channel's owner also writes: what the owner's client sends over their one-to-one chat
// about the channel (a role change) shows in no chat there, so the chat's row keeps its last
// line, its time and its unread count.
class tst_NoticeRowFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roleChangeLeavesTheOneToOneRow_data();
    void roleChangeLeavesTheOneToOneRow();

private:
    DesktopOnServers m_servers;
};

void tst_NoticeRowFlow::initTestCase()
{
    QString error;
    QVERIFY2(m_servers.start({kOwner}, QSize(1280, 760), &error), qPrintable(error));
}

void tst_NoticeRowFlow::roleChangeLeavesTheOneToOneRow_data()
{
    QTest::addColumn<int>("oldRole");
    QTest::addColumn<int>("newRole");
    QTest::newRow("made an admin") << int(MemberRole::Member) << int(MemberRole::Admin);
    QTest::newRow("made a follower again") << int(MemberRole::Admin) << int(MemberRole::Member);
}

// The owner's text makes the row; the role change that follows, taken by the program (the
// core has read it when a call queued behind it runs), moves nothing of it.
void tst_NoticeRowFlow::roleChangeLeavesTheOneToOneRow()
{
    QFETCH(int, oldRole);
    QFETCH(int, newRole);
    const QString text = QStringLiteral("before the role change %1").arg(QTest::currentDataTag());
    QVERIFY(!m_servers.peerSends(kOwner, text).isEmpty());
    ChatWidget *entry = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((entry = m_servers.tab()->chatWidget(kOwner)) && entry->lastMessageText() == text, kWaitMs);
    const QString timeBefore = entry->timeText();
    const int unreadBefore = entry->chatWidgetData().conversation().unreadCount();

    LogCapture log;
    ChannelMembershipChangeRoleMessage change;
    change.setChannelId(kChannel);
    change.setSecondaryUserId(m_servers.user());
    change.setOldRole(oldRole);
    change.setNewRole(newRole);
    Message notice;
    notice.setContent(change);
    notice.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch() + 60000);
    QVERIFY(m_servers.peer(kOwner)->send(notice, m_servers.user()));
    QVERIFY(QTest::qWaitFor([&] { return !log.linesWith(notice.messageId()).isEmpty(); }, kWaitMs));
    m_servers.onCoreThread([](Manager *) {});
    // Nothing more may happen: what the core answered meanwhile reaches the window now.
    QTest::qWait(300);

    QCOMPARE(entry->lastMessageText(), text);
    QCOMPARE(entry->timeText(), timeBefore);
    QCOMPARE(entry->chatWidgetData().conversation().unreadCount(), unreadBefore);
    QCOMPARE(entry->chatWidgetData().conversation().lastMessageTime() < notice.sendTimeInGmt(), true);
}

QTEST_MAIN(tst_NoticeRowFlow)
#include "tst_noticerowflow.moc"
