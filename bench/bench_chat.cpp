// The per-chat message database at the sizes a long-time user reaches. First, 10,000
// messages stored in one chat, then the newest page of 30 read from a cold open (a new
// `Chat` on the stored database, as after a restart); aim: under 20 ms. Second, 1,000 chats
// opened in turn, each kept alive as the chat manager keeps them, under a limit of 1,024
// file descriptors; aim: no failure. Third, a chat of 61,329 unread texts (a long history
// stored by an earlier version) read once from its newest, as its first opening does: every
// text marked seen; aim: under 1 s. Prints the figures and their ratio to the aims.
#include "managers/chats/Chat.h"
#include "managers/chats/ChatDatabasePool.h"
#include "model/conversation/MessageReply.h"
#include "model/conversation/MessageRequest.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/DataBaseBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const int kMessages = 10000;
const int kPageSize = 30;
// An odd number of rounds, so the element at size / 2 of the sorted times is a true median: 7 / 2
// gives index 3, the fourth of seven.
const int kColdOpens = 7;
const double kPageAimMs = 20.0;
const int kChats = 1000;
const rlim_t kDescriptorLimit = 1024;
const int kUnreadTexts = 61329;
// Texts stored a write at a time would take minutes: a few thousand a write.
const int kTextsPerSeedWrite = 5000;
const double kMarkReadAimMs = 1000.0;

// The same chat and index give the same id and send time on every call, so the checks can rebuild
// the id they expect instead of keeping the messages: index 9999 of benchPartner is
// "benchPartner-msg-9999". Times rise by one second per index, so the highest index is the newest
// message.
Message textMessage(const QString &chatId, int i)
{
    Message message(MessageMajorType::SimpleChat, chatId, chatId,
                    QStringLiteral("message number %1 of a long conversation, with some words in it").arg(i));
    message.setMessageId(QStringLiteral("%1-msg-%2").arg(chatId).arg(i));
    message.setSendTimeInGmt(1700000000000LL + i * 1000LL);
    message.setState(MessageState::Seen);
    return message;
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

// Fails on a refused write, on a wrong page or when the median reaches the aim; the best and worst
// rounds are printed but decide nothing.
bool pageBenchmark()
{
    const QString chatId = QStringLiteral("benchPartner");
    QElapsedTimer timer;
    {
        // This Chat lives only in this block, so the rounds below can't read from what it holds in
        // memory.
        Chat chat;
        chat.setChatId(chatId);
        timer.start();
        for (int i = 0; i < kMessages; ++i) {
            if (!chat.addMessage(textMessage(chatId, i))) {
                std::fprintf(stderr, "storing message %d failed\n", i);
                return false;
            }
        }
        std::printf("store %d messages: %.0f ms (%.0f messages/s)\n", kMessages,
                    milliseconds(timer.nsecsElapsed()), kMessages * 1e9 / double(timer.nsecsElapsed()));
    }

    std::vector<double> times;
    std::vector<double> openTimes;
    for (int round = 0; round < kColdOpens; ++round) {
        timer.restart();
        Chat chat;
        chat.setChatId(chatId);
        chat.messageCount();   // opens the database
        // The timer runs on after this reading, so the page time taken below includes the opening.
        openTimes.push_back(milliseconds(timer.nsecsElapsed()));
        MessageReply reply;
        const bool answered = chat.getPage(MessageRequest(chatId, QString(), kPageSize), reply);
        times.push_back(milliseconds(timer.nsecsElapsed()));
        // The size is compared first, so first() is not reached on an empty page. A right page has
        // 30 messages with index 9999 at its front, that is, newest first.
        if (!answered || reply.messages().size() != kPageSize
            || reply.messages().first().messageId() != textMessage(chatId, kMessages - 1).messageId()) {
            std::fprintf(stderr, "the newest page is wrong\n");
            return false;
        }
    }
    // The two lists are sorted independently, so the median opening printed may come from another
    // round than the median page.
    std::sort(times.begin(), times.end());
    std::sort(openTimes.begin(), openTimes.end());
    const double median = times.at(times.size() / 2);
    std::printf("newest page of %d from a cold open: median %.2f ms (opening %.2f ms of it), best %.2f ms, "
                "worst %.2f ms (aim %.0f ms, median/aim %.2f)\n",
                kPageSize, median, openTimes.at(openTimes.size() / 2), times.front(), times.back(), kPageAimMs,
                median / kPageAimMs);
    return median < kPageAimMs;
}

bool manyChatsBenchmark()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A soft limit above the hard one would be refused by setrlimit, hence the smaller of the two.
    // The limit belongs to the process and is not put back, so the benchmark that runs after this
    // one has it too.
    limit.rlim_cur = std::min(kDescriptorLimit, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::fprintf(stderr, "cannot set the descriptor limit\n");
        return false;
    }
    // Holds every Chat through both passes; letting them go earlier would release what the
    // descriptor limit is meant to strain.
    std::vector<std::unique_ptr<Chat>> chats;
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kChats; ++i) {
        const QString chatId = QStringLiteral("partner%1").arg(i);
        chats.push_back(std::make_unique<Chat>());
        chats.back()->setChatId(chatId);
        Message stored;
        // A failure is counted and the loop goes on. The second call is skipped when the first
        // fails, so a chat adds at most one failure per pass.
        if (!chats.back()->addMessage(textMessage(chatId, i)) || !chats.back()->lastMessage(stored))
            ++failures;
    }
    const double firstPass = milliseconds(timer.nsecsElapsed());
    // Every chat again, now that most of them were closed while idle.
    timer.restart();
    for (int i = 0; i < kChats; ++i) {
        MessageReply reply;
        const QString chatId = QStringLiteral("partner%1").arg(i);
        // Each chat was given a single message, so a page asked for with room for 30 must come
        // back with exactly one.
        if (!chats.at(size_t(i))->getPage(MessageRequest(chatId, QString(), kPageSize), reply)
            || reply.messages().size() != 1)
            ++failures;
    }
    const double secondPass = milliseconds(timer.nsecsElapsed());
    std::printf("%d chats under %lu descriptors: created and written in %.0f ms, read again in %.0f ms, "
                "%d open at the end, %d failures (aim 0)\n",
                kChats, static_cast<unsigned long>(limit.rlim_cur), firstPass, secondPass,
                ChatDatabasePool::instance().openCount(), failures);
    return failures == 0;
}

bool markReadBenchmark()
{
    const QString chatId = QStringLiteral("unreadPartner");
    {
        // Writes the records straight to the chat's database, without going through addMessage,
        // and lets go of it at the end of the block, before the Chat below is made.
        DataBase db;
        db.setDBName(Chat::dbName(chatId), true);
        DataBaseBatch batch;
        for (int i = 0; i < kUnreadTexts; ++i) {
            Message message = textMessage(chatId, i);
            // textMessage gives Seen, which would leave nothing to mark.
            message.setState(MessageState::Sent);
            batch.putJsonObject(message.messageId(), message.toDBJson());
            // Each text takes two records: its id leads to the JSON, and its counter leads to the
            // id. Counters start at 1, so index 0 is under "1" and index 61328 under "61329",
            // which must agree with minCounter and maxCounter below.
            batch.putString(QString::number(i + 1), message.messageId());
            // The second condition writes the remainder: 61,329 texts make twelve writes of 5,000
            // and a last one of 1,329.
            if ((i + 1) % kTextsPerSeedWrite == 0 || i == kUnreadTexts - 1) {
                if (!db.write(batch)) {
                    std::fprintf(stderr, "storing the unread chat failed\n");
                    return false;
                }
                // Starts empty again, so the texts already written are not sent a second time with
                // the next write.
                batch = DataBaseBatch();
            }
        }
        if (!db.putJsonObject(QStringLiteral("chatData"),
                              {{"maxCounter", kUnreadTexts}, {"minCounter", 1},
                               {"lastSentTime", double(textMessage(chatId, kUnreadTexts - 1).sendTimeInGmt())},
                               {"firstSentTime", double(textMessage(chatId, 0).sendTimeInGmt())}})
            || !db.putInt(QStringLiteral("chatDbVersion"), Chat::DbVersion)) {
            std::fprintf(stderr, "storing the unread chat failed\n");
            return false;
        }
    }
    Chat chat;
    chat.setChatId(chatId);
    // Opens the database before the timer starts, so the figure covers the marking alone.
    chat.messageCount();
    QElapsedTimer timer;
    timer.start();
    // One call with the newest id has to reach back over the whole chat; the returned list is
    // compared with the number stored, so a partial marking fails however fast it was.
    const QStringList marked =
            chat.markReadFrom(textMessage(chatId, kUnreadTexts - 1).messageId(), Chat::Reader::User);
    const double took = milliseconds(timer.nsecsElapsed());
    std::printf("%d unread texts read from the newest: %d marked seen in %.0f ms (aim %.0f ms, ratio to aim %.2f)\n",
                kUnreadTexts, int(marked.size()), took, kMarkReadAimMs, took / kMarkReadAimMs);
    return marked.size() == kUnreadTexts && took < kMarkReadAimMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Both variables are set before any database is opened, so that the data folder resolves
    // inside the temporary home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    QCoreApplication app(argc, argv);
    // Each result is kept in its own variable so that a failed benchmark doesn't stop the later
    // ones; joining the calls with && would skip them.
    const bool pageOk = pageBenchmark();
    const bool chatsOk = manyChatsBenchmark();
    const bool readOk = markReadBenchmark();
    QDir(DataBase::dataFolder()).removeRecursively();
    return pageOk && chatsOk && readOk ? 0 : 1;
}
