// Feeds 10,000 conversations to the conversation tabs, then times a tab filter (a first
// page, a deep page and a search over the whole tab) and the reordering that one incoming
// message causes (the tabs alone, and with the store writing the conversation first).
#include "conversationstore/ConversationDataHandler.h"
#include "conversationstore/ConversationTabController.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/LastMessageCondition.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int kConversations = 10000;
// The last step below reaches index 6 * (kRuns + 199), 2,394 for 200 runs, which must stay under
// kConversations. Past 1,199 runs it would also meet conversations that the tabs-only step had
// already moved.
constexpr int kRuns = 200;
constexpr double kAimMs = 5.0;
constexpr qint64 kEpoch = 1700000000000;

int typeOf(int i)
{
    // Half are users, at remainders 0, 1 and 4. The store step at the end relies on remainder 0
    // being a user.
    static const int types[] = {ConversationType::User, ConversationType::User, ConversationType::Group,
                                ConversationType::Channel, ConversationType::User, ConversationType::Bot};
    return types[i % 6];
}

ChatWidgetData row(int i)
{
    Conversation c;
    c.setId(QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0')));
    c.setType(typeOf(i));
    // A higher index is newer, one second apart, so c000000 is the oldest. The product is an int,
    // at most 9,999,000 here; it would overflow beyond about 2.1 million rows.
    const qint64 time = kEpoch + i * 1000;
    Message message(MessageMajorType::SimpleChat, c.id(), c.id(), QStringLiteral("Message %1 with some words").arg(i));
    message.setMessageId(QStringLiteral("m%1").arg(i));
    message.setSendTimeInGmt(time);
    c.setLastMessage(message);
    c.setLastMessageId(message.messageId());
    c.setLastMessageTime(time);
    c.setLastMessageCondition(LastMessageCondition::Valid);
    c.setUnreadCount(i % 3);
    // Twenty rows are pinned: 0, 500 and so on up to 9,500.
    c.setPinned(i % 500 == 0);
    ChatWidgetData r;
    r.setConversation(c);
    // Each row gets all four detail records under its own id, whatever its type, so a name is
    // there for whichever kind it is. Row 3, a channel, also holds Name 3, Group 3 and Bot 3.
    Contact contact;
    contact.setMemberID(c.id());
    contact.setNickname(QStringLiteral("Name %1").arg(i));
    r.setContact(contact);
    GroupInfo group;
    group.setGroupJID(c.id());
    group.setGroupName(QStringLiteral("Group %1").arg(i));
    r.setGroupInfo(group);
    ChannelInfo channel;
    channel.setChannelID(c.id());
    channel.setName(QStringLiteral("Channel %1").arg(i));
    r.setChannelInfo(channel);
    BotData bot;
    bot.setId(c.id());
    bot.setName(QStringLiteral("Bot %1").arg(i));
    r.setBotData(bot);
    return r;
}

// The median of `runs` timings of `step`, in milliseconds.
double medianMs(const std::function<void(int)> &step, int runs = kRuns)
{
    // Needs at least one run, since the middle of an empty list cannot be read. With 200 runs it
    // takes index 100, the upper of the two middle values, so a few slow runs hardly move the
    // figure.
    QVector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step(run);
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void report(QTextStream &out, const QString &what, double ms)
{
    out << what << ": " << QString::number(ms, 'f', 3) << " ms (aim " << kAimMs << " ms, ratio "
        << QString::number(ms / kAimMs, 'f', 3) << ")\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));
    // Clears what an interrupted run may have left under this name, before the handler is made.
    DataBase().remove(QStringLiteral("conversationsDataBase"));

    QHash<QString, ChatWidgetData> rows;
    // The same conversations twice: full rows for the tabs, bare conversations for the store.
    QHash<QString, Conversation> conversations;
    for (int i = 0; i < kConversations; ++i) {
        const ChatWidgetData r = row(i);
        rows.insert(r.conversationId(), r);
        conversations.insert(r.conversationId(), r.conversation());
    }

    ConversationDataHandler handler;
    ConversationTabController tabs;
    int answers = 0;
    QObject::connect(&tabs, &ConversationTabController::commandResponse, [&answers](Command, QVariant) { ++answers; });
    // Lets the store drive the tabs in the last measurement. Both objects live in this thread, so
    // a signal emitted here runs the tabs' part before it returns, inside the timed step. The
    // steps before that call the tabs directly.
    QObject::connect(&handler, &ConversationDataHandler::lastMessageChanged, &tabs,
                     &ConversationTabController::lastMessageChanged);
    QObject::connect(&handler, &ConversationDataHandler::unreadCountChanged, &tabs,
                     &ConversationTabController::unreadCountChanged);

    QElapsedTimer timer;
    timer.start();
    tabs.cwdIntialList(rows);
    out << "initial list of " << kConversations << " rows into the four tabs: " << timer.elapsed() << " ms\n";

    // The arguments are the tab, the offset and the page size.
    report(out, "tab filter, first page of the private chats",
           medianMs([&](int) { tabs.filterConversations(ConversationFilter(1, 0, 30)); }));
    report(out, "tab filter, a page 4,000 rows deep in all conversations",
           medianMs([&](int) { tabs.filterConversations(ConversationFilter(0, 4000, 30)); }));
    // No row holds this text, so matches cannot fill the page of 30 and end the search early.
    report(out, "tab filter, a search through every row", medianMs([&](int) {
               tabs.filterConversations(ConversationFilter(0, 0, 30, QStringLiteral("no such name")));
           }));
    // Puts the plain first page of all conversations back as the latest request, so that the
    // message timings do not follow on from the search.
    tabs.filterConversations(ConversationFilter(0, 0, 30));

    // The oldest conversation of each round receives a message and moves to the top.
    qint64 now = kEpoch + kConversations * 1000;
    report(out, "one incoming message, tabs only", medianMs([&](int run) {
               // Starts at c000001, as c000000 is pinned; none of the 200 rows used is. The map is
               // only read, and each run takes another id, so no run builds on an earlier one.
               Conversation c = rows.value(QStringLiteral("c%1").arg(run + 1, 6, 10, QLatin1Char('0'))).conversation();
               c.setLastMessageTime(++now);
               c.setUnreadCount(c.unreadCount() + 1);
               // The same two calls, with the same conversation, that the handler's signals are
               // connected to above.
               tabs.lastMessageChanged(c);
               tabs.unreadCountChanged(c);
           }));

    // The server's list: stored and taken into the working set.
    handler.conversationListResponse(conversations);
    report(out, "one incoming message, store and tabs", medianMs([&](int run) {
               // A one-to-one chat each time.
               const QString id = QStringLiteral("c%1").arg(6 * (run + 200), 6, 10, QLatin1Char('0'));
               Message message(MessageMajorType::SimpleChat, id, id, QStringLiteral("new"));
               message.setMessageId(QStringLiteral("n%1").arg(run));
               message.setSendTimeInGmt(++now);
               // Only the store is called; the tabs take part through the two connections made
               // above.
               handler.messageController()->updateLastMessage(message);
           }));
    out << answers << " answers\n";
    DataBase().remove(QStringLiteral("conversationsDataBase"));
    return 0;
}
