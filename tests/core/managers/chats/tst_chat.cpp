#include "ChatDisk.h"

#include "managers/chats/Chat.h"
#include "managers/chats/ChatDatabasePool.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "model/control/EditMessage.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "support/TestSupport.h"

#include <sys/resource.h>

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

using ChatDisk::Partner;

namespace {

const QString Me = QStringLiteral("me1");

// States written oldest first as digits: "221" is three messages a, b, c.
void addWithStates(Chat &chat, const QString &states, const QString &authors = QString())
{
    for (int i = 0; i < states.size(); ++i) {
        const QString id(QChar(char16_t(u'a' + i)));
        const QString author = authors.mid(i, 1) == QLatin1String("m") ? Me : QString();
        QVERIFY(chat.addMessage(ChatDisk::message(id, 100 * (i + 1), states.mid(i, 1).toInt(), author)));
    }
}

QString statesOf(Chat &chat, int count)
{
    QString states;
    Message message;
    for (int i = 0; i < count; ++i) {
        chat.getMessage(QString(QChar(char16_t(u'a' + i))), message);
        states += QString::number(message.state());
    }
    return states;
}

// What an idle chat is asked once it has let go of what it read.
enum IdleQuestion { NewestPage, EveryPage, OldestMessage, ReadFromTheMiddle, ReplayedMessages };

QStringList idsOf(const QList<Message> &messages)
{
    QStringList ids;
    for (const Message &message : messages)
        ids << message.messageId();
    return ids;
}

} // namespace

class tst_Chat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void positions_data();
    void positions();
    void refusedMessagesStoreNothing_data();
    void refusedMessagesStoreNothing();
    void storedCopyKeepsLocalState();
    void versionCheck_data();
    void versionCheck();
    void lostBoundsAreRecovered_data();
    void lostBoundsAreRecovered();
    void failedWriteIsReported();
    void stateCascade_data();
    void stateCascade();
    void longReadsMarkEveryMessage_data();
    void longReadsMarkEveryMessage();
    void unreadCount_data();
    void unreadCount();
    void pages_data();
    void pages();
    void aLongChatIsReadWholeFromWhatMemoryKeeps();
    void anIdleChatGivesBackWhatItRead_data();
    void anIdleChatGivesBackWhatItRead();
    void editsComeOnlyFromTheAuthor();
    void namesUseTheWholeDigest();
    void idleChatsAreClosed();
    void manyChatsFitTheDescriptorLimit();
    void removedChatStartsAgain();
};

void tst_Chat::init()
{
    Globals::setUserName(Me);
}

void tst_Chat::cleanup()
{
    ChatDatabasePool::instance().setLimit(ChatDatabasePool::DefaultLimit);
    QDir(DataBase::dataFolder()).removeRecursively();
}

void tst_Chat::positions_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("layout");

    QTest::newRow("first message takes position 1") << "a:100" << "1" << "1..1 a / 100 100";
    QTest::newRow("newer ones follow") << "a:100 b:200" << "11" << "1..2 a b / 200 100";
    QTest::newRow("same time as the newest goes after it") << "a:100 b:100" << "11" << "1..2 a b / 100 100";
    QTest::newRow("older ones go in front: 0, then -1")
        << "a:100 b:50 c:10" << "111" << "-1..1 c b a / 100 10";
    QTest::newRow("between moves the newer up")
        << "a:100 c:300 b:200" << "111" << "1..3 a b c / 300 100";
    QTest::newRow("between, same time as a stored one, goes after it")
        << "a:100 b:200 c:300 x:200" << "1111" << "1..4 a b x c / 300 100";
    QTest::newRow("adding again keeps the position")
        << "a:100 b:200 c:300 b:200" << "1111" << "1..3 a b c / 300 100";
    QTest::newRow("removing the oldest moves the lower bound")
        << "a:100 b:200 c:300 rm1" << "1111" << "2..3 b c / 300 200";
    QTest::newRow("removing the newest moves the upper bound")
        << "a:100 b:200 c:300 rm3" << "1111" << "1..2 a b / 200 100";
    QTest::newRow("removing in the middle moves the shorter newer side")
        << "a:1 b:2 c:3 d:4 e:5 rm4" << "111111" << "1..4 a b c e / 5 1";
    QTest::newRow("removing in the middle moves the shorter older side")
        << "a:1 b:2 c:3 d:4 e:5 rm2" << "111111" << "2..5 a c d e / 5 1";
    QTest::newRow("removing the only message empties the chat")
        << "a:100 rm1" << "11" << "empty / 0 10000000000000";
    QTest::newRow("removing outside the range is refused")
        << "a:100 rm2 rm0" << "100" << "1..1 a / 100 100";
    QTest::newRow("removing from an empty chat is refused") << "rm1" << "0" << "empty / 0 10000000000000";
    QTest::newRow("clear removes what was sent up to its time")
        << "a:100 b:200 c:300 clear200" << "1111" << "3..3 c / 300 300";
    QTest::newRow("clear at the newest time empties the chat")
        << "a:100 b:200 c:300 clear300" << "1111" << "empty / 0 10000000000000";
    QTest::newRow("clear before the oldest keeps all")
        << "a:100 b:200 clear50" << "111" << "1..2 a b / 200 100";
    QTest::newRow("clear of another conversation changes nothing")
        << "a:100 b:200 clearx300" << "111" << "1..2 a b / 200 100";
    QTest::newRow("a message after a clear starts at the next position")
        << "a:100 b:200 c:300 clear200 d:400" << "11111" << "3..4 c d / 400 300";
}

// The position scheme is what stored files depend on: contiguous positions in send-time
// order, the bounds in "chatData" with the send times at both ends, and no position record
// left behind outside the bounds after a removal.
void tst_Chat::positions()
{
    QFETCH(QString, steps);
    QFETCH(QString, results);
    QFETCH(QString, layout);

    Chat chat;
    chat.setChatId(Partner);
    QCOMPARE(ChatDisk::play(chat, steps), results);
    QCOMPARE(ChatDisk::layout(chat), layout);
}

void tst_Chat::refusedMessagesStoreNothing_data()
{
    QTest::addColumn<Message>("message");

    Message other = ChatDisk::message("a", 100);
    other.setFrom(QStringLiteral("someone else"));
    Message typeless = ChatDisk::message("a", 100);
    typeless.setMajorType(MessageMajorType::None);
    QTest::newRow("another conversation's message") << other;
    QTest::newRow("a message without a major type") << typeless;
    // Message ids share the database with the chat's own records.
    QTest::newRow("an id that reads as a position") << ChatDisk::message("7", 100);
    QTest::newRow("a negative position as id") << ChatDisk::message("-1", 100);
    QTest::newRow("the bounds record as id") << ChatDisk::message("chatData", 100);
    QTest::newRow("the version record as id") << ChatDisk::message("chatDbVersion", 100);
    QTest::newRow("no id") << ChatDisk::message("", 100);
}

// A message that is not the chat's, or whose id would overwrite one of the chat's own
// records, is refused and leaves the stored chat as it was.
void tst_Chat::refusedMessagesStoreNothing()
{
    QFETCH(Message, message);

    Chat chat;
    chat.setChatId(Partner);
    QVERIFY(chat.addMessage(ChatDisk::message("a", 50)));
    bool newest = true;
    QVERIFY(!chat.addMessage(message, &newest));
    QVERIFY(!newest);
    QCOMPARE(ChatDisk::layout(chat), QStringLiteral("1..1 a / 50 50"));
}

// Adding a stored message again rewrites it in place with its stored local state, except
// when the stored copy was deleted: then the new copy's state is what is kept.
void tst_Chat::storedCopyKeepsLocalState()
{
    Chat chat;
    chat.setChatId(Partner);
    QVERIFY(chat.addMessage(ChatDisk::message("a", 100, MessageState::Seen)));
    QVERIFY(chat.addMessage(ChatDisk::message("b", 200, MessageState::Seen)));
    QVERIFY(chat.setMessageCondition("b", MessageCondition::Deleted));

    Message again = ChatDisk::message("a", 100, MessageState::Sent);
    again.setMessageBody(QStringLiteral("new text"));
    bool newest = true;
    QVERIFY(chat.addMessage(again, &newest));
    QVERIFY(!newest);
    QVERIFY(chat.addMessage(ChatDisk::message("b", 200, MessageState::Sent), &newest));
    QVERIFY(newest);

    Chat reopened;
    chat.closeDatabase();
    reopened.setChatId(Partner);
    Message a;
    Message b;
    QVERIFY(reopened.getMessage("a", a));
    QVERIFY(reopened.getMessage("b", b));
    QCOMPARE(a.messageBody(), QStringLiteral("new text"));
    QCOMPARE(a.state(), int(MessageState::Seen));
    QCOMPARE(b.state(), int(MessageState::Sent));
    QCOMPARE(b.condition(), int(MessageCondition::Normal));
    QCOMPARE(ChatDisk::layout(reopened), QStringLiteral("1..2 a b / 200 100"));
}

void tst_Chat::versionCheck_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("storedVersion");   // "-" for no record
    QTest::addColumn<int>("messagesAfterOpening");

    QTest::newRow("messages without a version are dropped") << "a:1 b:2" << "-" << 0;
    QTest::newRow("messages of version 1 are dropped") << "a:1 b:2" << "1" << 0;
    QTest::newRow("messages of version 2 stay") << "a:1 b:2" << "2" << 2;
    QTest::newRow("a later version stays") << "a:1 b:2" << "3" << 2;
    QTest::newRow("an empty chat of any version") << "" << "7" << 0;
}

// Chats of the first format are emptied when opened, and every opened chat ends at the
// current version.
void tst_Chat::versionCheck()
{
    QFETCH(QString, steps);
    QFETCH(QString, storedVersion);
    QFETCH(int, messagesAfterOpening);

    ChatDisk::writeThenChange(steps, [&](DataBase &db) {
        if (storedVersion == QLatin1String("-"))
            db.removeKey(QStringLiteral("chatDbVersion"));
        else
            db.putString(QStringLiteral("chatDbVersion"), storedVersion);
    });
    Chat reopened;
    reopened.setChatId(Partner);
    QCOMPARE(reopened.messageCount(), messagesAfterOpening);
    reopened.closeDatabase();
    DataBase db;
    db.setDBName(Chat::dbName(Partner), true);
    int version = 0;
    QVERIFY(db.getInt(QStringLiteral("chatDbVersion"), version));
    QCOMPARE(version, storedVersion == QLatin1String("3") ? 3 : Chat::DbVersion);
    QCOMPARE(db.contains(QStringLiteral("a")), messagesAfterOpening > 0);
}

void tst_Chat::lostBoundsAreRecovered_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("damage");   // "missing" or a text stored as "chatData"
    QTest::addColumn<QString>("layout");

    QTest::newRow("missing bounds")
        << "a:100 b:200 c:300" << "missing" << "1..4 a b c n / 400 100";
    QTest::newRow("bounds that are no JSON")
        << "a:100 b:200 c:300" << "{broken" << "1..4 a b c n / 400 100";
    QTest::newRow("bounds without their counters")
        << "a:100 b:50 c:300" << "{}" << "0..3 b a c n / 400 50";
    QTest::newRow("a range that no longer holds position 1")
        << "a:100 b:200 c:300 rm1" << "missing" << "2..4 b c n / 400 200";
    QTest::newRow("a range that moved below position 0")
        << "a:100 b:50 c:40 d:30 rm1 rm0" << "missing" << "-2..0 d c n / 400 30";
}

// A chat whose "chatData" is lost or unreadable finds its bounds again from the position
// records, instead of starting at position 1 and overwriting the stored messages.
void tst_Chat::lostBoundsAreRecovered()
{
    QFETCH(QString, steps);
    QFETCH(QString, damage);
    QFETCH(QString, layout);

    ChatDisk::writeThenChange(steps, [&](DataBase &db) {
        if (damage == QLatin1String("missing"))
            QVERIFY(db.removeKey(QStringLiteral("chatData")));
        else
            QVERIFY(db.putString(QStringLiteral("chatData"), damage));
    });
    Chat reopened;
    reopened.setChatId(Partner);
    QVERIFY(reopened.addMessage(ChatDisk::message("n", 400)));
    QCOMPARE(ChatDisk::layout(reopened), layout);
}

// A write that cannot be made is reported as a failure; the chat stays as it was on disk.
void tst_Chat::failedWriteIsReported()
{
    Chat chat;
    chat.setChatId(Partner);
    QVERIFY(chat.addMessage(ChatDisk::message("a", 100)));
    chat.closeDatabase();
    {
        // Another holder keeps the database locked: the chat cannot open it.
        DataBase holder;
        holder.setDBName(Chat::dbName(Partner), true);
        QVERIFY(holder.isOpened());
        QVERIFY(!chat.addMessage(ChatDisk::message("b", 200)));
        QVERIFY(!chat.setMessageCondition("a", MessageCondition::Deleted));
        QVERIFY(!chat.removeMessage(1));
    }
    QCOMPARE(ChatDisk::layout(chat), QStringLiteral("1..1 a / 100 100"));
}

void tst_Chat::stateCascade_data()
{
    QTest::addColumn<QString>("states");   // oldest first
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QString>("statesAfter");

    QTest::newRow("seen on the newest marks every sent one")
        << "2222" << "d" << 3 << QStringList{"d", "c", "b", "a"} << "3333";
    QTest::newRow("the walk stops at one already seen")
        << "2322" << "d" << 3 << QStringList{"d", "c"} << "2333";
    QTest::newRow("a one-to-one message not sent is never seen and stops the walk")
        << "2212" << "d" << 3 << QStringList{"d"} << "2213";
    QTest::newRow("seen from the middle leaves the newer ones")
        << "2222" << "b" << 3 << QStringList{"b", "a"} << "3322";
    QTest::newRow("sent applies to one message") << "1111" << "b" << 2 << QStringList{"b"} << "1211";
    QTest::newRow("a state never goes back") << "3" << "a" << 2 << QStringList{} << "3";
    QTest::newRow("a failed send takes any state") << "4" << "a" << 1 << QStringList{"a"} << "1";
    QTest::newRow("state 0 changes nothing") << "22" << "b" << 0 << QStringList{} << "22";
    QTest::newRow("state 5 changes nothing") << "22" << "b" << 5 << QStringList{} << "22";
    QTest::newRow("an unknown message changes nothing") << "22" << "z" << 3 << QStringList{} << "22";
}

// Delivery states only move forward (a failed send may start again), and seen covers the
// message and every older one down to the first that does not change; each change is
// stored and announced.
void tst_Chat::stateCascade()
{
    QFETCH(QString, states);
    QFETCH(QString, target);
    QFETCH(int, state);
    QFETCH(QStringList, changed);
    QFETCH(QString, statesAfter);

    Chat chat;
    chat.setChatId(Partner);
    addWithStates(chat, states);
    QSignalSpy announced(&chat, &Chat::messageStateChanged);
    QCOMPARE(chat.getMessageIds(target, state), changed);
    QCOMPARE(announced.size(), changed.size());

    chat.closeDatabase();
    Chat reopened;
    reopened.setChatId(Partner);
    QCOMPARE(statesOf(reopened, states.size()), statesAfter);
}

void tst_Chat::longReadsMarkEveryMessage_data()
{
    // A chat of `total` messages, the user's own every `ownEvery`-th (none for 0), the
    // oldest `seenBelow` already seen.
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("ownEvery");
    QTest::addColumn<int>("seenBelow");
    QTest::addColumn<bool>("asPartner");
    QTest::newRow("one message") << 1 << 0 << 0 << false;
    QTest::newRow("one write's worth exactly") << Chat::kSeenMarksPerWrite << 0 << 0 << false;
    QTest::newRow("one past a write's worth") << Chat::kSeenMarksPerWrite + 1 << 0 << 0 << false;
    QTest::newRow("three writes' worth among the user's own") << 3000 << 7 << 0 << false;
    QTest::newRow("three writes' worth, stopped by a seen one") << 3000 << 7 << 700 << false;
    QTest::newRow("the partner reads the user's own") << 3000 << 7 << 0 << true;
}

// A read of a long unread chat marks every message the reader did not write, newest first,
// down to the first already seen, however many writes the marks take; each is announced
// once, and all of them are on disk at the next opening.
void tst_Chat::longReadsMarkEveryMessage()
{
    QFETCH(int, total);
    QFETCH(int, ownEvery);
    QFETCH(int, seenBelow);
    QFETCH(bool, asPartner);
    const QString me = QStringLiteral("me1");
    const auto isMine = [ownEvery](int i) { return ownEvery > 0 && i % ownEvery == 3; };
    QStringList expected;
    {
        Chat chat;
        chat.setChatId(Partner);
        for (int i = 0; i < total; ++i) {
            const bool seen = i < seenBelow;
            QVERIFY(chat.addMessage(ChatDisk::message(QStringLiteral("m%1").arg(i), 1000 + i,
                                                      seen ? MessageState::Seen : MessageState::Sent,
                                                      isMine(i) ? me : QString())));
        }
        for (int i = total - 1; i >= seenBelow; --i) {
            if (isMine(i) == asPartner)
                expected << QStringLiteral("m%1").arg(i);
        }
        QSignalSpy announced(&chat, &Chat::messageStateChanged);
        const Chat::Reader reader = asPartner ? Chat::Reader::Partner : Chat::Reader::User;
        QCOMPARE(chat.markReadFrom(QStringLiteral("m%1").arg(total - 1), reader), expected);
        QCOMPARE(announced.size(), expected.size());
    }
    Chat reopened;
    reopened.setChatId(Partner);
    Message message;
    for (int i = 0; i < total; ++i) {
        QVERIFY(reopened.getMessage(QStringLiteral("m%1").arg(i), message));
        const bool marked = i < seenBelow || isMine(i) == asPartner;
        QVERIFY2((message.state() == MessageState::Seen) == marked, qPrintable(message.messageId()));
    }
}

void tst_Chat::unreadCount_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("authors");   // "m" for the user's own, oldest first
    QTest::addColumn<int>("unread");

    QTest::newRow("empty chat") << "" << "" << 0;
    QTest::newRow("three from the partner above an own one") << "2222" << "m..." << 3;
    QTest::newRow("a seen message ends the count") << "2322" << "...." << 2;
    QTest::newRow("nothing after an own message") << "222" << "..m" << 0;
    QTest::newRow("all unread") << "22" << ".." << 2;
}

// Unread are the newest messages of the partner down to the first seen or own message.
void tst_Chat::unreadCount()
{
    QFETCH(QString, states);
    QFETCH(QString, authors);
    QFETCH(int, unread);

    Chat chat;
    chat.setChatId(Partner);
    addWithStates(chat, states, authors);
    QCOMPARE(chat.unreadCount(), unread);
}

void tst_Chat::pages_data()
{
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("more");

    QTest::newRow("the newest page of a short chat is the whole chat")
        << 10 << "" << 30 << true << "j i h g f e d c b a" << false;
    QTest::newRow("the newest page of a long chat")
        << 10 << "" << 3 << true << "j i h" << true;
    QTest::newRow("older than a message") << 10 << "h" << 3 << true << "g f e" << true;
    QTest::newRow("the page that reaches the oldest") << 10 << "d" << 5 << true << "c b a" << false;
    QTest::newRow("nothing older than the oldest") << 10 << "a" << 5 << false << "" << false;
    QTest::newRow("older than an unknown message") << 10 << "zz" << 5 << false << "" << false;
    QTest::newRow("an empty chat has no page") << 0 << "" << 30 << false << "" << false;
}

// Pages are newest first; the more-messages flag is false exactly when the page reaches
// the oldest stored message; the messages the page's replies answer come with it.
void tst_Chat::pages()
{
    QFETCH(int, messages);
    QFETCH(QString, from);
    QFETCH(int, count);
    QFETCH(bool, answered);
    QFETCH(QString, page);
    QFETCH(bool, more);

    {
        Chat chat;
        chat.setChatId(Partner);
        for (int i = 0; i < messages; ++i) {
            Message message = ChatDisk::message(QString(QChar(char16_t(u'a' + i))), 100 * (i + 1));
            if (i == messages - 1)
                message.setReplyOnMessageId(QStringLiteral("a"));
            QVERIFY(chat.addMessage(message));
        }
    }
    // A cold open, as after a restart.
    Chat chat;
    chat.setChatId(Partner);
    MessageReply reply;
    QCOMPARE(chat.getPage(MessageRequest(Partner, from, count), reply), answered);
    if (!answered)
        return;
    QCOMPARE(idsOf(reply.messages()).join(QLatin1Char(' ')), page);
    QCOMPARE(reply.moreMessagesExist(), more);
    QCOMPARE(reply.conversationId(), Partner);
    Message replied;
    QCOMPARE(reply.findRepliedMessage(QStringLiteral("a"), replied), page.startsWith(QLatin1Char('j')));
}

// Pins that a chat keeps only a few pages of records in memory however many it took in (every
// one stayed for the session before), and that all of them still read from the store: each
// page of a long chat, newest first, and the oldest record after its condition changed.
void tst_Chat::aLongChatIsReadWholeFromWhatMemoryKeeps()
{
    const int total = 3 * Chat::kMaxCachedMessages;
    Chat chat;
    chat.setChatId(Partner);
    for (int i = 0; i < total; ++i)
        QVERIFY(chat.addMessage(ChatDisk::message(QStringLiteral("m%1").arg(i), 100 * (i + 1))));
    QVERIFY(chat.cachedMessageCount() <= Chat::kMaxCachedMessages);

    QStringList read;
    QString from;
    for (bool more = true; more;) {
        MessageReply reply;
        QVERIFY(chat.getPage(MessageRequest(Partner, from, 50), reply));
        read << idsOf(reply.messages());
        from = read.last();
        more = reply.moreMessagesExist();
    }
    QCOMPARE(read.size(), total);
    for (int i = 0; i < total; ++i)
        QCOMPARE(read.at(i), QStringLiteral("m%1").arg(total - 1 - i));
    QVERIFY(chat.cachedMessageCount() <= Chat::kMaxCachedMessages);

    QVERIFY(chat.setMessageCondition(QStringLiteral("m0"), MessageCondition::Edited));
    Message oldest;
    QVERIFY(chat.getMessage(QStringLiteral("m0"), oldest));
    QCOMPARE(oldest.condition(), int(MessageCondition::Edited));
}

void tst_Chat::anIdleChatGivesBackWhatItRead_data()
{
    // What the chat is asked once it has let go, and asked the same before: the answer as text.
    QTest::addColumn<int>("question");
    QTest::newRow("the newest page") << int(NewestPage);
    QTest::newRow("every page, back to the oldest") << int(EveryPage);
    QTest::newRow("the oldest message by its id") << int(OldestMessage);
    QTest::newRow("a read from the middle down") << int(ReadFromTheMiddle);
    // A server replays what it is not sure the client took: stored once all the same.
    QTest::newRow("messages taken in again") << int(ReplayedMessages);
}

// Pins that a chat nobody used for a while (its window closed) gives back what it read and
// wrote (the records, the positions and ids of every message it took in, its store's buffer),
// which stayed for the session: and that it answers as before afterwards, from its store.
void tst_Chat::anIdleChatGivesBackWhatItRead()
{
    QFETCH(int, question);
    constexpr int kIdleMs = 50;
    const int total = 3 * Chat::kMaxCachedMessages;
    Chat::setKeptWhileIdleMs(kIdleMs);
    const auto restore = qScopeGuard([] { Chat::setKeptWhileIdleMs(-1); });
    {
        // What any first chat makes for the process (the store's machinery, the pool thread
        // that hands pages back) is made before the count starts.
        Chat first;
        first.setChatId(QStringLiteral("u0"));
        Message message = ChatDisk::message(QStringLiteral("w0"), 100);
        message.setFrom(QStringLiteral("u0"));
        QVERIFY(first.addMessage(message));
        QTRY_VERIFY_WITH_TIMEOUT(!first.isDatabaseOpen(), 10000);
    }
    const qint64 start = TestSupport::liveHeapBytes();
    Chat chat;
    chat.setChatId(Partner);
    for (int i = 0; i < total; ++i)
        QVERIFY(chat.addMessage(ChatDisk::message(QStringLiteral("m%1").arg(i), 100 * (i + 1))));
    const auto ask = [&]() -> QString {
        if (question == ReplayedMessages) {
            for (int i : {0, total / 2, total - 1}) {
                if (!chat.addMessage(ChatDisk::message(QStringLiteral("m%1").arg(i), 100 * (i + 1))))
                    return QStringLiteral("refused");
            }
        }
        if (question == NewestPage || question == EveryPage || question == ReplayedMessages) {
            QStringList read;
            QString from;
            for (bool more = true; more;) {
                MessageReply reply;
                if (!chat.getPage(MessageRequest(Partner, from, 50), reply))
                    return QStringLiteral("no page");
                read << idsOf(reply.messages());
                from = read.last();
                more = question != NewestPage && reply.moreMessagesExist();
            }
            return QString::number(chat.messageCount()) + QLatin1Char(':') + read.join(QLatin1Char(' '));
        }
        if (question == OldestMessage) {
            Message oldest;
            return chat.getMessage(QStringLiteral("m0"), oldest) ? oldest.messageId() + oldest.messageBody()
                                                                 : QStringLiteral("none");
        }
        return chat.markReadFrom(QStringLiteral("m%1").arg(total / 2), Chat::Reader::User).join(QLatin1Char(' '));
    };
    const QString before = question == ReadFromTheMiddle ? QString() : ask();
    const qint64 used = TestSupport::liveHeapBytes() - start;
    QTRY_VERIFY_WITH_TIMEOUT(!chat.isDatabaseOpen() && chat.cachedMessageCount() == 0, 10000);
    const qint64 kept = TestSupport::liveHeapBytes() - start;
    QVERIFY2(kept < used / 4, qPrintable(QStringLiteral("%1 of %2 bytes kept").arg(kept).arg(used)));

    const QString after = ask();
    if (question == ReadFromTheMiddle) {
        // Every message from the middle down was the partner's and unread.
        QStringList down;
        for (int i = total / 2; i >= 0; --i)
            down << QStringLiteral("m%1").arg(i);
        QCOMPARE(after, down.join(QLatin1Char(' ')));
    } else {
        QCOMPARE(after, before);
    }
    if (question == ReplayedMessages)
        QVERIFY2(after.startsWith(QString::number(total) + QLatin1Char(':')), qPrintable(after.left(12)));
}

// Only the author of a message may edit it; the edit keeps its position and is announced.
void tst_Chat::editsComeOnlyFromTheAuthor()
{
    Chat chat;
    chat.setChatId(Partner);
    QVERIFY(chat.addMessage(ChatDisk::message("a", 100)));
    QVERIFY(chat.addMessage(ChatDisk::message("b", 200)));
    QSignalSpy edited(&chat, &Chat::messageEdited);

    Message byOther;
    byOther.prepareEdit(ChatDisk::message("a", 100, 2, Me), QStringLiteral("forged"));
    QVERIFY(!chat.editMessage(byOther));
    Message byAuthor;
    byAuthor.prepareEdit(ChatDisk::message("a", 100), QStringLiteral("fixed"));
    QCOMPARE(byAuthor.minorType(), int(MessageMinorType::EditMessage));
    QVERIFY(chat.editMessage(byAuthor));

    QCOMPARE(edited.size(), 1);
    const Message announced = edited.at(0).at(0).value<Message>();
    QCOMPARE(announced.messageBody(), QStringLiteral("fixed"));
    QCOMPARE(announced.condition(), int(MessageCondition::Edited));
    QCOMPARE(ChatDisk::layout(chat), QStringLiteral("1..2 a b / 200 100"));
}

// Every chat has a database of its own: the name carries the whole digest of its id, so
// ids whose digests begin with a zero byte do not share one.
void tst_Chat::namesUseTheWholeDigest()
{
    QStringList zeroLed;
    for (int i = 0; zeroLed.size() < 2 && i < 100000; ++i) {
        const QString id = QStringLiteral("user%1").arg(i);
        if (CryptoHelper::hash(id.toUtf8(), CryptoHelper::SHA1).startsWith('\0'))
            zeroLed << id;
    }
    QCOMPARE(zeroLed.size(), 2);
    const QString first = Chat::dbName(zeroLed.at(0));
    QCOMPARE(first, QStringLiteral("Data/")
                        + QString::fromLatin1(CryptoHelper::hash(zeroLed.at(0).toUtf8(), CryptoHelper::SHA1).toHex()));
    QVERIFY(first != Chat::dbName(zeroLed.at(1)));

    Chat a;
    a.setChatId(zeroLed.at(0));
    Chat b;
    b.setChatId(zeroLed.at(1));
    Message toA = ChatDisk::message("m1", 100);
    toA.setFrom(zeroLed.at(0));
    QVERIFY(a.addMessage(toA));
    QCOMPARE(b.messageCount(), 0);
}

// Only so many chat databases stay open; the least recently used is closed first and
// opens again, with its messages, when it is used.
void tst_Chat::idleChatsAreClosed()
{
    ChatDatabasePool::instance().setLimit(2);
    Chat chats[3];
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("u%1").arg(i);
        chats[i].setChatId(id);
        Message message = ChatDisk::message(QStringLiteral("m%1").arg(i), 100);
        message.setFrom(id);
        QVERIFY(chats[i].addMessage(message));
    }
    QCOMPARE(ChatDatabasePool::instance().openCount(), 2);
    QVERIFY(!chats[0].isDatabaseOpen());
    QVERIFY(chats[1].isDatabaseOpen());
    Message message;
    QVERIFY(chats[0].lastMessage(message));
    QCOMPARE(message.messageId(), QStringLiteral("m0"));
    QVERIFY(chats[0].isDatabaseOpen());
    QVERIFY(!chats[1].isDatabaseOpen());
    QVERIFY(chats[2].isDatabaseOpen());
}

// A user with more conversations than the process has file descriptors for can still
// write and read every one of them: the pool keeps only a few databases open.
void tst_Chat::manyChatsFitTheDescriptorLimit()
{
    const int chatCount = 150;
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = qMin<rlim_t>(256, saved.rlim_max);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &low), 0);
    ChatDatabasePool::instance().setLimit(16);

    std::vector<std::unique_ptr<Chat>> chats;
    int failures = 0;
    for (int i = 0; i < chatCount; ++i) {
        chats.push_back(std::make_unique<Chat>());
        chats.back()->setChatId(QStringLiteral("u%1").arg(i));
        Message message = ChatDisk::message(QStringLiteral("m%1").arg(i), 100);
        message.setFrom(chats.back()->chatId());
        failures += chats.back()->addMessage(message) ? 0 : 1;
    }
    for (int i = 0; i < chatCount; ++i) {
        Message newest;
        failures += chats.at(size_t(i))->lastMessage(newest) && newest.messageId() == QStringLiteral("m%1").arg(i) ? 0 : 1;
    }
    chats.clear();
    setrlimit(RLIMIT_NOFILE, &saved);
    QCOMPARE(failures, 0);
}

// After the database is removed, the chat starts again from an empty, current database.
void tst_Chat::removedChatStartsAgain()
{
    Chat chat;
    chat.setChatId(Partner);
    ChatDisk::play(chat, "a:100 b:200");
    chat.remove();
    QVERIFY(!QDir(DataBase::databasePath(Chat::dbName(Partner), true)).exists());
    QCOMPARE(chat.messageCount(), 0);
    QVERIFY(chat.addMessage(ChatDisk::message("c", 300)));
    QCOMPARE(ChatDisk::layout(chat), QStringLiteral("1..1 c / 300 300"));
}

QTEST_GUILESS_MAIN(tst_Chat)
#include "tst_chat.moc"
