// Merges a server conversation list of 10,000 entries (half of them already stored, with a
// newer last message) into a store of 10,000 conversations, with the user's groups and
// channels, then opens the store again as the next start does, and prints both times.
#include "conversationstore/ConversationDataHandler.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageEnums.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <ctime>
#include <functional>

namespace {

constexpr int kStored = 10000;
constexpr int kServed = 10000;
constexpr double kAimSeconds = 1.0;
constexpr qint64 kEpoch = 1700000000000;

// Six in ten are one-to-one chats, then groups, channels and bots.
int typeOf(int i)
{
    // The mix repeats every 20 indexes: one bot, three channels, four groups and twelve users. For
    // example 5000 % 20 is 0, so c005000 is a bot.
    switch (i % 20) {
    case 0: return ConversationType::Bot;
    case 1: case 2: case 3: return ConversationType::Channel;
    case 4: case 5: case 6: case 7: return ConversationType::Group;
    default: return ConversationType::User;
    }
}

// Everything but the times and the message id depends on the index alone. Calling it twice with
// one index and two times therefore gives the stored and the served form of one conversation.
Conversation conversation(int i, qint64 lastMessageTime)
{
    const int type = typeOf(i);
    Conversation c;
    // Padded to six digits: 42 becomes c000042.
    c.setId(QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0')));
    c.setType(type);
    // Bots match neither test, so their messages count as simple chats, like those of users.
    const int major = type == ConversationType::Channel ? MessageMajorType::ChannelChat
                      : type == ConversationType::Group ? MessageMajorType::GroupChat
                                                        : MessageMajorType::SimpleChat;
    Message message(major, QStringLiteral("u%1").arg(i), c.id(),
                    QStringLiteral("Message %1 with a few words of text, as chats have them").arg(i));
    // The time is part of the id, so the served form of a stored conversation carries a different
    // last message, not the same one with a later time.
    message.setMessageId(QStringLiteral("%1abcde%2").arg(lastMessageTime).arg(i));
    message.setSendTimeInGmt(lastMessageTime);
    c.setLastMessage(message);
    c.setLastMessageId(message.messageId());
    c.setLastMessageTime(lastMessageTime);
    c.setLastMessageCondition(LastMessageCondition::Valid);
    c.setLastMessageState(MessageState::Sent);
    c.setLastSeen(lastMessageTime - 1000);
    c.setLastUpdate(lastMessageTime);
    c.setUnreadCount(i % 7);
    c.setPinned(i % 50 == 0);
    return c;
}

// Seconds of processor time this thread has used: on a busy machine the time by this clock
// shows what the work costs, apart from waiting for a processor.
double threadCpuSeconds()
{
    timespec now{};
    // Counts the calling thread alone: work handed to another thread would show in the elapsed
    // time but not here.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
};

Timing timingOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    // The processor clock is read first here and last below, so its span encloses the whole
    // elapsed span.
    const double cpuStart = threadCpuSeconds();
    timer.start();
    work();
    return Timing{timer.nsecsElapsed() / 1e9, threadCpuSeconds() - cpuStart};
}

QString figures(const Timing &timing)
{
    // The ratio comes from the elapsed time, not the processor time: 0.25 s against the aim of 1 s
    // gives 0.25, and above 1 the aim is missed.
    return QStringLiteral("%1 s (processor time %2 s), ratio to aim %3")
            .arg(timing.seconds)
            .arg(timing.cpuSeconds)
            .arg(timing.seconds / kAimSeconds);
}

} // namespace

int main(int argc, char *argv[])
{
    // Declared first and so destroyed last, after the handler. The variables are set before the
    // application and the handler exist, so that paths looked up from them fall inside this
    // folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));

    QHash<QString, Conversation> stored;
    for (int i = 0; i < kStored; ++i) {
        const Conversation c = conversation(i, kEpoch + i);
        stored.insert(c.id(), c);
    }
    // Half the list updates stored conversations, half is new.
    QHash<QString, Conversation> served;
    QHash<QString, GroupInfo> groups;
    QHash<QString, ChannelInfo> channels;
    // Indexes 5,000 to 14,999, of which those up to 9,999 are stored already. The added 100,000 ms
    // makes the served form newer: c005000 is stored with kEpoch + 5,000 and served with kEpoch +
    // 105,000.
    for (int i = kStored / 2; i < kStored / 2 + kServed; ++i) {
        const Conversation c = conversation(i, kEpoch + 100000 + i);
        served.insert(c.id(), c);
        if (c.isGroup()) {
            // Only the id is set, and it is the map key too. Bots and users get no such record.
            GroupInfo group;
            group.setGroupJID(c.id());
            groups.insert(c.id(), group);
        } else if (c.isChannel()) {
            ChannelInfo channel;
            channel.setChannelID(c.id());
            channels.insert(c.id(), channel);
        }
    }

    // Held by pointer so that it can be destroyed and built anew for the reopening.
    auto handler = std::make_unique<ConversationDataHandler>();
    const Timing fill = timingOf([&] {
        handler->dataBase()->addConversations(stored);
        handler->dataBase()->setConversationListRequestTime(kEpoch);
    });

    int rows = 0;
    // Each signal overwrites the count, so it ends as the size of the last list sent, not a sum.
    QObject::connect(handler.get(), &ConversationDataHandler::cwdInitialList,
                     [&rows](QHash<QString, ChatWidgetData> cwds) { rows = cwds.size(); });
    const Timing merge = timingOf([&] {
        handler->conversationListResponse(served);
        handler->setUserListGroupInfos(groups);
        handler->setUserListChannelInfos(channels);
    });
    // Kept apart because the reopening uses the same counter.
    const int merged = rows;

    // The first handler must be gone before the second is built, so that the reopening starts from
    // what was stored. With the counter at 0, a signal that never comes fails the final check.
    handler.reset();
    rows = 0;
    const Timing reopen = timingOf([&] {
        handler = std::make_unique<ConversationDataHandler>();
        // Connected before the initialization, or a list sent during it would go uncounted.
        QObject::connect(handler.get(), &ConversationDataHandler::cwdInitialList,
                         [&rows](QHash<QString, ChatWidgetData> cwds) { rows = cwds.size(); });
        handler->initializeConversations({}, groups, channels, {});
    });

    QTextStream out(stdout);
    out << "store filled with " << kStored << " conversations in " << fill.seconds << " s\n"
        << "merge of a list of " << kServed << " (" << merged << " rows): " << figures(merge) << "\n"
        << "reopen of " << handler->conversations().size() << " stored (" << rows << " rows): " << figures(reopen)
        << "\n"
        << "aim: " << kAimSeconds << " s each\n";
    // The merge must list the 10,000 served rows, and the reopening the union: 5,000 stored only
    // plus 10,000 served, 15,000 in all. The exit code tells only whether these counts hold; a
    // missed time aim does not change it.
    const bool complete = merged == kServed && rows == kStored / 2 + kServed;
    return complete ? 0 : 1;
}
