#include "ChatDisk.h"

#include "managers/chats/Chat.h"
#include "managers/chats/ChatManager.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/DataBaseBatch.h"
#include "runtime/Globals.h"
#include "runtime/StorageHealth.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <leveldb/db.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include <signal.h>
#include <unistd.h>

using ChatDisk::Partner;

namespace {

// Set in a child of the kill test: the seed of the messages it adds.
const char kInsertingChild[] = "KELVANI_CHAT_INSERTING_CHILD";
// How many times the kill test kills its child; a run by hand may ask for more.
const char kKillCycles[] = "KELVANI_CHAT_KILL_CYCLES";
constexpr int kDefaultKillCycles = 12;
// The chat the kill test's children add to: a message every second of its time.
constexpr int kSeededMessages = 1500;
constexpr qint64 kSeedStep = 1000;
const char kReady[] = "ready";

Message seeded(int i)
{
    return ChatDisk::message(QStringLiteral("s%1").arg(i), kSeedStep * (i + 1));
}

// What a chat's database holds, read with the chat closed: the ids by position within the
// bounds, and the faults the store must never show.
struct DiskCount {
    QStringList ids;
    int doubled = 0;      // ids held at more than one position
    int missing = 0;      // positions in the bounds without a message
    int unordered = 0;    // positions whose message is older than the one below
    QSet<QString> placed;
};

DiskCount countDisk()
{
    DiskCount count;
    DataBase db;
    db.setDBName(Chat::dbName(Partner), true);
    QJsonObject data;
    if (!db.getJsonObject(QStringLiteral("chatData"), data))
        return count;
    const int max = data.value(QStringLiteral("maxCounter")).toInt();
    const int min = data.value(QStringLiteral("minCounter")).toInt();
    QHash<QString, int> times;
    qint64 previous = 0;
    for (int p = min; p <= max; ++p) {
        QString id;
        QJsonObject record;
        if (!db.getString(QString::number(p), id) || !db.getJsonObject(id, record)) {
            ++count.missing;
            continue;
        }
        Message message;
        message.fromDBJson(record);
        if (message.sendTimeInGmt() < previous)
            ++count.unordered;
        previous = message.sendTimeInGmt();
        if (++times[id] == 2)
            ++count.doubled;
        count.ids << id;
        count.placed.insert(id);
    }
    return count;
}

// The child of middleInsertionsSurviveKills: adds messages stamped between the chat's
// oldest and newest, one after another, telling its parent each one stored, until killed.
int insertingChild(quint32 seed)
{
    Globals::setUserName(QStringLiteral("me1"));
    Chat chat;
    chat.setChatId(Partner);
    chat.messageCount();
    std::printf("%s\n", kReady);
    std::fflush(stdout);
    QRandomGenerator random(seed);
    for (int i = 0; i < 100000; ++i) {
        const QString id = QStringLiteral("k%1-%2").arg(seed).arg(i);
        const qint64 time = 1 + qint64(random.bounded(quint32(kSeededMessages * kSeedStep)));
        if (chat.addMessage(ChatDisk::message(id, time))) {
            std::printf("%s\n", qPrintable(id));
            std::fflush(stdout);
        }
    }
    _exit(0);
}

// Writes the bytes at random offsets of the newest file of the kind in the folder.
bool damageNewest(const QString &folder, const QString &suffix, int bytes, quint32 seed)
{
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Time);
    if (files.isEmpty() || files.first().size() < bytes)
        return false;
    QFile file(files.first().filePath());
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QRandomGenerator random(seed);
    for (int i = 0; i < bytes; ++i) {
        file.seek(qint64(random.bounded(quint32(file.size()))));
        const char byte = char(random.bounded(256));
        file.write(&byte, 1);
    }
    return true;
}

// Writes what the store's log holds into table files.
bool compact(const QString &folder)
{
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(leveldb::Options(), QFile::encodeName(folder).toStdString(), &opened).ok())
        return false;
    const std::unique_ptr<leveldb::DB> db(opened);
    db->CompactRange(nullptr, nullptr);
    return true;
}

} // namespace

class tst_ChatStoreFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void earlierDamageHeals_data();
    void earlierDamageHeals();
    void middleInsertionsSurviveKills();
    void middleTextRefusedByAFullDiskIsStoredOnce();
    void damagedFilesKeepEachMessageOnce_data();
    void damagedFilesKeepEachMessageOnce();
    void largeChatPagesBackFromTheDevice();
};

void tst_ChatStoreFaults::init()
{
    Globals::setUserName(QStringLiteral("me1"));
}

void tst_ChatStoreFaults::cleanup()
{
    QDir(DataBase::dataFolder()).removeRecursively();
}

void tst_ChatStoreFaults::earlierDamageHeals_data()
{
    QTest::addColumn<QString>("steps");
    // Records written after the steps, as earlier versions or damaged files left them:
    // "3=b" a position record, "rm:3" a position removed, "rm:b" a message record removed,
    // "bounds1..5" the bounds record.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("lost");

    const QString abcd = QStringLiteral("a:100 b:200 c:300 d:400");
    QTest::newRow("a shift cut off after its first move")
        << abcd << "5=d" << "1..4 a b c d / 400 100" << false;
    QTest::newRow("a shift cut off after its second move")
        << abcd << "5=d 4=c" << "1..4 a b c d / 400 100" << false;
    QTest::newRow("a cut-off shift whose bounds were taken in later")
        << abcd << "5=d 4=c bounds1..5" << "1..4 a b c d / 400 100" << false;
    QTest::newRow("an id at two places below the bounds")
        << "a:100 b:50 c:300" << "-1=b" << "-1..1 b a c / 300 50" << false;
    QTest::newRow("a message placed past bounds whose own write was cut off")
        << abcd << "5=e:500" << "1..5 a b c d e / 500 100" << false;
    QTest::newRow("a message placed before bounds whose own write was cut off")
        << abcd << "0=e:50" << "0..4 e a b c d / 400 50" << false;
    QTest::newRow("a first message whose bounds were never written")
        << QString() << "1=e:50 bounds-empty" << "1..1 e / 50 50" << false;
    QTest::newRow("a position whose message record is gone")
        << abcd << "rm:b" << "1..3 a c d / 400 100" << true;
    QTest::newRow("a position record gone")
        << abcd << "rm:2" << "1..3 a c d / 400 100" << true;
    QTest::newRow("the newest message's record gone")
        << abcd << "rm:d" << "1..3 a b c / 300 100" << true;
    QTest::newRow("a sound chat is left as it is")
        << abcd << "" << "1..4 a b c d / 400 100" << false;
}

// Stores damaged by earlier versions (which moved positions one write at a time and wrote
// the bounds last) or by damaged files heal when the chat opens: each message is kept once
// in its order, the range closed, and a chat that lost messages says so (once) so that they
// are fetched again, while one that lost nothing stays quiet.
void tst_ChatStoreFaults::earlierDamageHeals()
{
    QFETCH(QString, steps);
    QFETCH(QString, damage);
    QFETCH(QString, layout);
    QFETCH(bool, lost);

    ChatDisk::writeThenChange(steps, [&](DataBase &db) {
        if (steps.isEmpty())
            db.removeKey(QStringLiteral("chatData"));
        for (const QString &step : damage.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == QLatin1String("bounds-empty")) {
                QVERIFY(db.putJsonObject(QStringLiteral("chatData"),
                                         {{"maxCounter", 0}, {"minCounter", 1000000000},
                                          {"lastSentTime", 0.0}, {"firstSentTime", 1e13}}));
            } else if (step.startsWith(QLatin1String("bounds"))) {
                const QStringList range = step.mid(6).split(QStringLiteral(".."));
                QJsonObject data;
                QVERIFY(db.getJsonObject(QStringLiteral("chatData"), data));
                data.insert(QStringLiteral("minCounter"), range.value(0).toInt());
                data.insert(QStringLiteral("maxCounter"), range.value(1).toInt());
                QVERIFY(db.putJsonObject(QStringLiteral("chatData"), data));
            } else if (step.startsWith(QLatin1String("rm:"))) {
                QVERIFY(db.removeKey(step.mid(3)));
            } else {
                const QStringList parts = step.split(QLatin1Char('='));
                const QStringList message = parts.value(1).split(QLatin1Char(':'));
                if (message.size() == 2)
                    QVERIFY(db.putJsonObject(message.value(0),
                                             ChatDisk::message(message.value(0), message.value(1).toLongLong())
                                                     .toDBJson()));
                QVERIFY(db.putString(parts.value(0), message.value(0)));
            }
        }
    });
    Chat reopened;
    reopened.setChatId(Partner);
    QSignalSpy damaged(&reopened, &Chat::historyDamaged);
    reopened.messageCount();
    QCOMPARE(reopened.lostHistoryAtOpening(), lost);
    QCOMPARE(damaged.count(), lost ? 1 : 0);
    QCOMPARE(ChatDisk::layout(reopened), layout);

    // Healed for good: the next opening finds nothing to say, and a message between keeps
    // every other one in its single place.
    Chat again;
    again.setChatId(Partner);
    QSignalSpy quiet(&again, &Chat::historyDamaged);
    QVERIFY(again.addMessage(ChatDisk::message("x", 250)));
    QCOMPARE(quiet.count(), 0);
    const DiskCount count = countDisk();
    QCOMPARE(count.doubled, 0);
    QCOMPARE(count.missing, 0);
    QCOMPARE(count.unordered, 0);
}

// A process killed at any moment while it adds older-stamped messages into the middle of a
// large chat (the partner's clock behind) leaves each message at one position, every
// position with its message, in send-time order, and every message its `addMessage`
// confirmed within the bounds: the shift, the new place and the bounds are one write.
// Counted on disk right after each kill, before any opening could heal anything.
void tst_ChatStoreFaults::middleInsertionsSurviveKills()
{
    {
        Chat chat;
        chat.setChatId(Partner);
        for (int i = 0; i < kSeededMessages; ++i)
            QVERIFY(chat.addMessage(seeded(i)));
    }
    const int cycles = qEnvironmentVariableIsSet(kKillCycles) ? qEnvironmentVariableIntValue(kKillCycles)
                                                               : kDefaultKillCycles;
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    QSet<QString> confirmed;
    int doubled = 0;
    int missing = 0;
    int unordered = 0;
    int unplaced = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kInsertingChild, QString::number(cycle + 1));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        QStringList lines;
        const auto readLines = [&] {
            while (child.canReadLine())
                lines << QString::fromUtf8(child.readLine()).trimmed();
        };
        QVERIFY(child.waitForStarted(10000));
        // Killed after a few stored messages and a random part of a millisecond or so,
        // which lands anywhere in the next message's steps.
        const int stored = 1 + int(random.bounded(4));
        while (lines.size() < stored + 1) {
            QVERIFY2(child.waitForReadyRead(30000), "the child stopped adding");
            readLines();
        }
        usleep(useconds_t(random.bounded(3000)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        readLines();
        QCOMPARE(lines.value(0), QString::fromLatin1(kReady));
        for (const QString &id : lines.mid(1))
            confirmed.insert(id);

        const DiskCount count = countDisk();
        doubled += count.doubled;
        missing += count.missing;
        unordered += count.unordered;
        unplaced = 0;
        for (const QString &id : qAsConst(confirmed))
            unplaced += count.placed.contains(id) ? 0 : 1;
        if (count.doubled || count.missing || count.unordered || unplaced)
            break;
    }
    qInfo("%d kills, %d messages confirmed: %d ids at two places, %d positions without their message, "
          "%d out of order, %d confirmed ones out of the pages", cycles, int(confirmed.size()), doubled,
          missing, unordered, unplaced);
    QCOMPARE(doubled, 0);
    QCOMPARE(missing, 0);
    QCOMPARE(unordered, 0);
    QCOMPARE(unplaced, 0);
    // Besides the confirmed ones, at most the one each kill cut off before it could say so.
    const int held = countDisk().ids.size();
    QVERIFY2(held >= kSeededMessages + confirmed.size() && held <= kSeededMessages + confirmed.size() + cycles,
             qPrintable(QString::number(held)));
}

// A text between two stored ones meets a full disk, wherever in its steps the room ends (a
// newer text first takes a different part of the last page each round): the chat stays as
// it was or takes the text whole; given again once there is room, it is stored once, and
// after a restart every message is there once, in its order, every position with its message.
void tst_ChatStoreFaults::middleTextRefusedByAFullDiskIsStoredOnce()
{
    FullDisk disk(DataBase::dataFolder(), 4 * 1024 * 1024);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.errorString()));
    const QString folder = DataBase::databasePath(Chat::dbName(Partner), true);
    for (int padding = 0; padding <= 4000; padding += 125) {
        QStringList expected{"a", "b", "c"};
        {
            Chat chat;
            chat.setChatId(Partner);
            QVERIFY(chat.addMessage(ChatDisk::message("a", 100)));
            QVERIFY(chat.addMessage(ChatDisk::message("c", 300)));
            // Many newer ones, so that making room for b takes more than what a full disk's
            // last page holds.
            for (int i = 0; i < 60; ++i) {
                expected << QStringLiteral("d%1").arg(i);
                QVERIFY(chat.addMessage(ChatDisk::message(expected.last(), 400 + i)));
            }
            QVERIFY(disk.fill());
            Message filler = ChatDisk::message("f", 900);
            filler.setMessageBody(QString(padding, QLatin1Char('f')));
            if (chat.addMessage(filler))
                expected << QStringLiteral("f");
            chat.addMessage(ChatDisk::message("b", 200));

            disk.free();
            QVERIFY(StorageHealth::probe(DataBase::dataFolder()));
            QVERIFY2(chat.addMessage(ChatDisk::message("b", 200)), qPrintable(QString::number(padding)));
        }
        Chat restarted;
        restarted.setChatId(Partner);
        QCOMPARE(restarted.messageCount(), expected.size());
        restarted.closeDatabase();
        const DiskCount count = countDisk();
        QCOMPARE(count.ids, expected);
        QCOMPARE(count.doubled, 0);
        QCOMPARE(count.missing, 0);
        QVERIFY(QDir(folder).removeRecursively());
    }
}

void tst_ChatStoreFaults::damagedFilesKeepEachMessageOnce_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 4; ++seed) {
        QTest::addRow("the newest log, seed %u", seed) << ".log" << seed;
        QTest::addRow("a table file, seed %u", seed) << ".ldb" << seed;
    }
}

// 64 random bytes in a copy of a chat store's newest log or a table file: the chat opens
// with each message it still holds once, in its order, every position with its message,
// and when messages are gone it says so once, so that the user is told and the history is
// fetched again; nothing is said when the damage took nothing.
void tst_ChatStoreFaults::damagedFilesKeepEachMessageOnce()
{
    QFETCH(QString, file);
    QFETCH(quint32, seed);

    const int total = 400;
    {
        Chat chat;
        chat.setChatId(Partner);
        // Every other message older than the newest, as with a partner's clock behind.
        for (int i = 0; i < total; ++i) {
            const qint64 time = i % 2 ? 1000000 + i : 1000000 - i;
            QVERIFY(chat.addMessage(ChatDisk::message(QStringLiteral("m%1").arg(i), time)));
            if (i == total / 2) {
                // Half-way the first half goes to a table file, the rest to the newest log.
                chat.closeDatabase();
                QVERIFY(compact(DataBase::databasePath(Chat::dbName(Partner), true)));
                QVERIFY(chat.messageCount() > 0);
            }
        }
    }
    const QString folder = DataBase::databasePath(Chat::dbName(Partner), true);
    // For a table file, all of it in tables: the damaged one holds the only copy of each of
    // its records, as a long-used store's do, not an older one a lookup could fall back on.
    if (file == QLatin1String(".ldb"))
        QVERIFY(compact(folder));
    QVERIFY(damageNewest(folder, file, 64, seed));

    Chat damaged;
    damaged.setChatId(Partner);
    QSignalSpy told(&damaged, &Chat::historyDamaged);
    const int held = damaged.messageCount();
    if (!damaged.isDatabaseOpen()) {
        // The damage took the record every value's key comes from: the store is kept as it
        // is, closed, and the user is told all the same.
        QCOMPARE(told.count(), 1);
        return;
    }
    const bool lost = held < total;
    damaged.closeDatabase();
    const DiskCount count = countDisk();
    QCOMPARE(count.doubled, 0);
    QCOMPARE(count.missing, 0);
    QCOMPARE(count.unordered, 0);
    QCOMPARE(count.ids.size(), held);
    // A table block whose checksum fails reads as missing records; where that hides the
    // bounds record and the newest positions together, the loss does not show at opening.
    if (lost && file == QLatin1String(".log"))
        QCOMPARE(told.count(), 1);
    QVERIFY(told.count() <= 1);
    QVERIFY(damaged.addMessage(ChatDisk::message("late", 2000000)));
    damaged.closeDatabase();
    Chat again;
    again.setChatId(Partner);
    QSignalSpy quiet(&again, &Chat::historyDamaged);
    // Nothing it held is lost after that; a compaction over the damaged table may bring
    // back records the first reading missed, each of them once too.
    QVERIFY2(again.messageCount() >= held + 1, qPrintable(QString::number(again.messageCount())));
    Message late;
    QVERIFY(again.getMessage(QStringLiteral("late"), late));
    again.closeDatabase();
    const DiskCount after = countDisk();
    QCOMPARE(after.doubled, 0);
    QCOMPARE(after.missing, 0);
    QCOMPARE(after.unordered, 0);
    if (after.ids.size() == held + 1)
        QCOMPARE(quiet.count(), 0);
}

// A chat of 61,329 texts, as a user's long history: each older page the view asks for is
// answered from the device while the call runs, with the chat's opening included, and
// paging on reaches ever older texts.
void tst_ChatStoreFaults::largeChatPagesBackFromTheDevice()
{
    constexpr int kTexts = 61329;
    {
        DataBase db;
        db.setDBName(Chat::dbName(Partner), true);
        DataBaseBatch batch;
        for (int i = 0; i < kTexts; ++i) {
            const QString id = QStringLiteral("t%1").arg(i);
            batch.putJsonObject(id, ChatDisk::message(id, 1000 + i).toDBJson());
            batch.putString(QString::number(i + 1), id);
            if (i % 5000 == 4999 || i == kTexts - 1) {
                QVERIFY(db.write(batch));
                batch = DataBaseBatch();
            }
        }
        QVERIFY(db.putJsonObject(QStringLiteral("chatData"), {{"maxCounter", kTexts}, {"minCounter", 1},
                                                              {"lastSentTime", double(1000 + kTexts - 1)},
                                                              {"firstSentTime", 1000.0}}));
        QVERIFY(db.putInt(QStringLiteral("chatDbVersion"), Chat::DbVersion));
    }
    ChatManager manager;
    manager.startLoading();
    QList<MessageReply> answers;
    connect(&manager, &ChatManager::commandResponse, [&answers](Command command, QVariant output) {
        if (command == CMD_ChatGetMessages)
            answers << output.value<MessageReply>();
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(manager.addMessage(ChatDisk::message("newest", 1000 + kTexts), false));
    manager.respondGetChatMessages(MessageRequest(Partner, QString(), ChatManager::PageSize));
    QCOMPARE(answers.size(), 1);
    const qint64 opened = timer.elapsed();
    QString anchor = answers.last().lastMessageId();
    for (int page = 0; page < 20; ++page) {
        const int before = answers.size();
        manager.respondGetChatMessages(MessageRequest(Partner, anchor, ChatManager::PageSize));
        QCOMPARE(answers.size(), before + 1);
        QCOMPARE(answers.last().messages().size(), ChatManager::PageSize);
        QVERIFY(answers.last().moreMessagesExist());
        anchor = answers.last().lastMessageId();
    }
    // The newest page holds the new text and 29 of the stored ones.
    QCOMPARE(anchor, QStringLiteral("t%1").arg(kTexts - (ChatManager::PageSize - 1) - 20 * ChatManager::PageSize));
    qInfo("opened and first page in %lld ms, 20 older pages in %lld ms", opened, timer.elapsed() - opened);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kInsertingChild))
        return insertingChild(quint32(qEnvironmentVariableIntValue(kInsertingChild)));
    tst_ChatStoreFaults test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chatstorefaults.moc"
