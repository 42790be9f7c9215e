#include "managers/conversations/ConversationManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/SelfSeenMessage.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"

#include <QDir>
#include <QtTest>

namespace {

const QString kUser = QStringLiteral("me");

// A text of `author` in the conversation `id`, sent at `time`.
Message textIn(int majorType, const QString &id, const QString &author, qint64 time)
{
    static int made = 0;
    Message message(majorType, author, id, QStringLiteral("hi"));
    message.setMessageId(QStringLiteral("t%1").arg(++made));
    message.setSendTimeInGmt(time);
    return message;
}

// A manager holding a group "g1", a channel "c1" and a one-to-one chat "u1".
void addConversations(ConversationManager &manager)
{
    GroupInfo group;
    group.setGroupJID(QStringLiteral("g1"));
    manager.groupAdded(group);
    ChannelInfo channel;
    channel.setChannelID(QStringLiteral("c1"));
    manager.channelAdded(channel);
    Contact partner;
    partner.setMemberID(QStringLiteral("u1"));
    manager.simpleChatAdded(partner, textIn(MessageMajorType::SimpleChat, QStringLiteral("u1"), QStringLiteral("u1"), 100));
}

} // namespace

class tst_ConversationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void unreadCountFollowsTheMessages();
    void selfSeenGoesOnlyForUnreadGroupsAndChannels_data();
    void selfSeenGoesOnlyForUnreadGroupsAndChannels();
};

void tst_ConversationManager::initTestCase()
{
    registerCommandMetaTypes();
    registerConversationMetaTypes();
    registerMessageMetaTypes();
    Globals::setUserName(kUser);
}

void tst_ConversationManager::cleanup()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

// Another member's messages raise a stored conversation's unread count one by one; the
// user's own message (back from the room, or acknowledged) is read by definition and
// sets it to 0. A message of a conversation the list does not hold changes nothing.
void tst_ConversationManager::unreadCountFollowsTheMessages()
{
    ConversationManager manager;
    addConversations(manager);
    QVERIFY(manager.conversations().contains(QStringLiteral("g1")));
    const auto unread = [&manager] { return manager.conversations().value(QStringLiteral("g1")).unreadCount(); };

    manager.processMessage(textIn(MessageMajorType::GroupChat, QStringLiteral("g1"), QStringLiteral("u2"), 1000));
    manager.processMessage(textIn(MessageMajorType::GroupChat, QStringLiteral("g1"), QStringLiteral("u3"), 2000));
    QCOMPARE(unread(), 2);
    manager.processMessage(textIn(MessageMajorType::GroupChat, QStringLiteral("g1"), kUser, 3000));
    QCOMPARE(unread(), 0);
    manager.processMessage(textIn(MessageMajorType::GroupChat, QStringLiteral("g9"), QStringLiteral("u2"), 4000));
    QVERIFY(!manager.conversations().contains(QStringLiteral("g9")));
}

void tst_ConversationManager::selfSeenGoesOnlyForUnreadGroupsAndChannels_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("majorType");
    QTest::addColumn<bool>("unread");
    QTest::addColumn<bool>("sent");

    QTest::newRow("channel with unread posts") << "c1" << int(MessageMajorType::ChannelChat) << true << true;
    QTest::newRow("group with unread messages") << "g1" << int(MessageMajorType::GroupChat) << true << true;
    QTest::newRow("group already read") << "g1" << int(MessageMajorType::GroupChat) << false << false;
    QTest::newRow("one-to-one chat: the partner is told instead")
        << "u1" << int(MessageMajorType::SimpleChat) << true << false;
    QTest::newRow("no such conversation") << "x1" << int(MessageMajorType::GroupChat) << true << false;
}

// Reading a group or channel with unread messages tells the user's other devices the read
// position (the last message's time) in one SELF_SEEN notice, clears the count and has the
// group and channel stores mark their messages seen; anything else sends and emits nothing.
void tst_ConversationManager::selfSeenGoesOnlyForUnreadGroupsAndChannels()
{
    QFETCH(QString, id);
    QFETCH(int, majorType);
    QFETCH(bool, unread);
    QFETCH(bool, sent);
    ConversationManager manager;
    addConversations(manager);
    const QString author = unread ? QStringLiteral("u2") : kUser;
    // Newer than the conversations, which count as read up to when they were made.
    const qint64 time = QDateTime::currentMSecsSinceEpoch() + 60000;
    manager.processMessage(textIn(majorType, id, author, time));
    QSignalSpy notices(&manager, &ConversationManager::sendMessage);
    QSignalSpy seenStates(&manager, &ConversationManager::setMessageSeenStates);

    manager.sendSelfSeenMessage(id);
    QCOMPARE(notices.size(), sent ? 1 : 0);
    QCOMPARE(seenStates.size(), sent ? 1 : 0);
    if (!sent)
        return;
    const Message notice = notices.first().first().value<Message>();
    QCOMPARE(notice.minorType(), int(MessageMinorType::SelfSeen));
    const SelfSeenMessage record(notice);
    QCOMPARE(record.conversationId(), id);
    QCOMPARE(record.msgTimestamp(), time);
    QCOMPARE(seenStates.first().first().toString(), id);
    QCOMPARE(manager.conversations().value(id).unreadCount(), 0);
}

QTEST_GUILESS_MAIN(tst_ConversationManager)
#include "tst_conversationmanager.moc"
