#include "shell/AnswerQueue.h"

#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessagePair.h"
#include "support/EnumNames.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

Message text(const QString &chatId, const QString &id)
{
    Message message(MessageMajorType::SimpleChat, chatId, chatId, QStringLiteral("text ") + id);
    message.setMessageId(id);
    return message;
}

QVariant pair(const QString &chatId, const QString &id)
{
    MessagePair pair;
    pair.setMessage(text(chatId, id));
    return QVariant::fromValue(pair);
}

QVariant conversation(const QString &id, const QString &lastId)
{
    Conversation record;
    record.setId(id);
    record.setType(ConversationType::User);
    record.setLastMessageId(lastId);
    return QVariant::fromValue(record);
}

// Each answer as "command: what", in the order taken.
QStringList describe(const QList<AnswerQueue::Answer> &answers)
{
    QStringList lines;
    for (const AnswerQueue::Answer &answer : answers) {
        QString what;
        switch (answer.command) {
        case CMD_MessagePairAdded:
            what = answer.payload.value<MessagePair>().message().messageId();
            break;
        case CMD_MessageAdded:
            what = answer.payload.value<Message>().messageId();
            break;
        case CMD_ConversationUpdated:
            what = answer.payload.value<Conversation>().id() + QLatin1Char(' ')
                + answer.payload.value<Conversation>().lastMessageId();
            break;
        case CMD_ResetChatWindow:
            what = answer.payload.value<Conversation>().id() + QLatin1Char(' ')
                + QString::number(answer.payload.value<Conversation>().type());
            break;
        case CMD_UnreadCountChanged:
            what = answer.payload.value<UnreadCountChange>().conversationId() + QLatin1Char(' ')
                + QString::number(answer.payload.value<UnreadCountChange>().count());
            break;
        case CMD_TabUnreadCountChanged:
            what = QString::number(answer.payload.value<ConversationTabUnreadCount>().type()) + QLatin1Char(' ')
                + QString::number(answer.payload.value<ConversationTabUnreadCount>().count());
            break;
        case CMD_ConversationFilter: {
            const ConversationFilterResult page = answer.payload.value<ConversationFilterResult>();
            what = QStringLiteral("%1 %2 %3").arg(page.type()).arg(page.offset()).arg(page.conversationIds().join(','));
            break;
        }
        default:
            what = answer.payload.toString();
            break;
        }
        lines << EnumNames::command(answer.command) + QStringLiteral(": ") + what;
    }
    return lines;
}

QVariant listPage(int type, int offset, const QStringList &ids)
{
    ConversationFilterResult page(ConversationFilter(type, offset, 30));
    for (const QString &id : ids) {
        ChatWidgetData row;
        Conversation record;
        record.setId(id);
        row.setConversation(record);
        page.append(row);
    }
    return QVariant::fromValue(page);
}

} // namespace

Q_DECLARE_METATYPE(AnswerQueue::Answer)

// The road of the core's answers to the interface thread: what waits for the interface is
// bounded, what it is given keeps the core's order, and a burst costs it one wake-up.
class tst_AnswerQueue : public QObject
{
    Q_OBJECT

private slots:
    void waitingAnswersComeOnceInOrder();
    void laterPictureReplacesTheWaitingOne_data();
    void laterPictureReplacesTheWaitingOne();
    void chatsNewMessagesWaitUpToTheBound();
    void answerLeftOutLetsGoOfItsPayloadAtOnce_data();
    void answerLeftOutLetsGoOfItsPayloadAtOnce();
    void coreThreadAddsWhileTheInterfaceTakes();
};

// Answers added one after another wake the interface once; it takes them all in the core's
// order, and the next answer wakes it again.
void tst_AnswerQueue::waitingAnswersComeOnceInOrder()
{
    AnswerQueue queue;
    QSignalSpy woken(&queue, &AnswerQueue::answersWaiting);
    queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u1"), QStringLiteral("m1")));
    queue.add(CMD_ChatServerStateChanged, QStringLiteral("connected"));
    queue.add(CMD_MessageAdded, QVariant::fromValue(text(QStringLiteral("u1"), QStringLiteral("m2"))));
    QCOMPARE(woken.size(), 1);
    QCOMPARE(describe(queue.take()), (QStringList{"CMD_MessagePairAdded: m1", "CMD_ChatServerStateChanged: connected",
                                                  "CMD_MessageAdded: m2"}));
    QVERIFY(queue.take().isEmpty());
    queue.add(CMD_ChatServerStateChanged, QStringLiteral("disconnected"));
    QCOMPARE(woken.size(), 2);
}

void tst_AnswerQueue::laterPictureReplacesTheWaitingOne_data()
{
    QTest::addColumn<QList<AnswerQueue::Answer>>("added");
    QTest::addColumn<QStringList>("taken");
    const auto unread = [](const QString &id, int count) {
        return QVariant::fromValue(UnreadCountChange(ConversationType::User, id, count));
    };
    const auto tab = [](int type, int count) { return QVariant::fromValue(ConversationTabUnreadCount(type, count)); };
    QTest::newRow("a conversation, between news of its own")
        << QList<AnswerQueue::Answer>{{CMD_ConversationUpdated, conversation("u1", "m1")},
                                      {CMD_MessagePairAdded, pair("u1", "m2")},
                                      {CMD_ConversationUpdated, conversation("u1", "m2")},
                                      {CMD_ConversationUpdated, conversation("u2", "x1")}}
        << QStringList{"CMD_MessagePairAdded: m2", "CMD_ConversationUpdated: u1 m2", "CMD_ConversationUpdated: u2 x1"};
    QTest::newRow("an unread count of each conversation")
        << QList<AnswerQueue::Answer>{{CMD_UnreadCountChanged, unread("u1", 1)},
                                      {CMD_UnreadCountChanged, unread("u2", 1)},
                                      {CMD_UnreadCountChanged, unread("u1", 2)}}
        << QStringList{"CMD_UnreadCountChanged: u2 1", "CMD_UnreadCountChanged: u1 2"};
    QTest::newRow("a tab's count of each tab")
        << QList<AnswerQueue::Answer>{{CMD_TabUnreadCountChanged, tab(0, 1)},
                                      {CMD_TabUnreadCountChanged, tab(1, 1)},
                                      {CMD_TabUnreadCountChanged, tab(0, 2)}}
        << QStringList{"CMD_TabUnreadCountChanged: 1 1", "CMD_TabUnreadCountChanged: 0 2"};
    // A page further down the same list, or of another list, is a picture of its own.
    QTest::newRow("a page of the list")
        << QList<AnswerQueue::Answer>{{CMD_ConversationFilter, listPage(0, 0, {"u1", "u2"})},
                                      {CMD_ConversationFilter, listPage(0, 30, {"u9"})},
                                      {CMD_ConversationFilter, listPage(2, 0, {"g1"})},
                                      {CMD_ConversationFilter, listPage(0, 0, {"u2", "u1"})}}
        << QStringList{"CMD_ConversationFilter: 0 30 u9", "CMD_ConversationFilter: 2 0 g1",
                       "CMD_ConversationFilter: 0 0 u2,u1"};
}

// A picture of a state (a conversation, an unread count, a tab's count, a page of the list)
// leaves an earlier picture of the same state still waiting nothing to say: only the later
// one is given, in its own place.
void tst_AnswerQueue::laterPictureReplacesTheWaitingOne()
{
    QFETCH(QList<AnswerQueue::Answer>, added);
    AnswerQueue queue;
    for (const AnswerQueue::Answer &answer : qAsConst(added))
        queue.add(answer.command, answer.payload);
    QTEST(describe(queue.take()), "taken");
}

// A chat's new messages wait up to the bound; beyond it the oldest give way, the first in
// its place to one answer that has the chat's window show its newest page again, so that
// the messages still waiting go in next to it. Another chat's messages are not touched.
void tst_AnswerQueue::chatsNewMessagesWaitUpToTheBound()
{
    AnswerQueue queue;
    constexpr int kOver = 3;
    queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u2"), QStringLiteral("other")));
    for (int i = 0; i < AnswerQueue::kMaxWaitingMessages + kOver; ++i)
        queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u1"), QStringLiteral("m%1").arg(i)));
    queue.add(CMD_MessageAdded, QVariant::fromValue(text(QStringLiteral("u2"), QStringLiteral("other 2"))));
    const QStringList taken = describe(queue.take());
    QCOMPARE(taken.size(), AnswerQueue::kMaxWaitingMessages + 3);
    QCOMPARE(taken.first(), QStringLiteral("CMD_MessagePairAdded: other"));
    QCOMPARE(taken.at(1), QStringLiteral("CMD_ResetChatWindow: u1 %1").arg(ConversationType::User));
    QCOMPARE(taken.at(2), QStringLiteral("CMD_MessagePairAdded: m%1").arg(kOver));
    QCOMPARE(taken.at(taken.size() - 2),
             QStringLiteral("CMD_MessagePairAdded: m%1").arg(AnswerQueue::kMaxWaitingMessages + kOver - 1));
    QCOMPARE(taken.last(), QStringLiteral("CMD_MessageAdded: other 2"));
    // Taken, the bound starts again.
    queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u1"), QStringLiteral("next")));
    QCOMPARE(describe(queue.take()), QStringList{"CMD_MessagePairAdded: next"});
}

void tst_AnswerQueue::answerLeftOutLetsGoOfItsPayloadAtOnce_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("a conversation's picture replaced by a later one") << true;
    QTest::newRow("a chat's message given way beyond the bound") << false;
}

// An answer the queue will not give (a picture replaced, a chat's message beyond the bound)
// holds nothing of its payload while the interface is still busy: otherwise the bound would
// limit what reaches the interface, not what the queue holds, and a busy interface would
// leave every replaced picture and given-way message in memory.
void tst_AnswerQueue::answerLeftOutLetsGoOfItsPayloadAtOnce()
{
    QFETCH(bool, picture);
    AnswerQueue queue;
    // The queue's copy of the payload shares this text until it lets go of it.
    QString held = QStringLiteral("held by the left-out answer ");
    held.append(QString::number(picture));
    if (picture) {
        Conversation record;
        record.setId(QStringLiteral("u1"));
        record.setDraftMessage(held);
        queue.add(CMD_ConversationUpdated, QVariant::fromValue(record));
        queue.add(CMD_ConversationUpdated, conversation(QStringLiteral("u1"), QStringLiteral("m2")));
    } else {
        // The first beyond the bound turns into the reload; the second is the one given way.
        queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u1"), QStringLiteral("first")));
        Message second(MessageMajorType::SimpleChat, QStringLiteral("u1"), QStringLiteral("u1"), held);
        second.setMessageId(QStringLiteral("second"));
        queue.add(CMD_MessageAdded, QVariant::fromValue(second));
        second = Message();
        for (int i = 0; i < AnswerQueue::kMaxWaitingMessages; ++i)
            queue.add(CMD_MessagePairAdded, pair(QStringLiteral("u1"), QStringLiteral("m%1").arg(i)));
    }
    QVERIFY(held.isDetached());
    QVERIFY(!describe(queue.take()).isEmpty());
}

// The core thread adds while the interface thread takes: every answer arrives once, in the
// order added, however the two interleave.
void tst_AnswerQueue::coreThreadAddsWhileTheInterfaceTakes()
{
    constexpr int kAnswers = 5000;
    AnswerQueue queue;
    QStringList received;
    // The wake-ups come queued from the other thread: one still on its way when this test
    // ends must not reach its frame.
    QObject listening;
    connect(&queue, &AnswerQueue::answersWaiting, &listening, [&] {
        for (const QString &line : describe(queue.take()))
            received << line;
    });
    QThread *core = QThread::create([&queue] {
        for (int i = 0; i < kAnswers; ++i)
            queue.add(CMD_MessageAdded, QVariant::fromValue(text(QStringLiteral("u%1").arg(i % 7),
                                                                 QStringLiteral("m%1").arg(i))));
    });
    core->start();
    QTRY_COMPARE(received.size(), kAnswers);
    core->wait();
    delete core;
    for (int i = 0; i < kAnswers; ++i)
        QCOMPARE(received.at(i), QStringLiteral("CMD_MessageAdded: m%1").arg(i));
}

QTEST_MAIN(tst_AnswerQueue)
#include "tst_answerqueue.moc"
