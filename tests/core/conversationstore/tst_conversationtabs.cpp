#include "ConversationFixtures.h"

#include "conversationstore/AllConversationController.h"
#include "conversationstore/ChannelConversationController.h"
#include "conversationstore/ConversationDataHandler.h"
#include "conversationstore/ConversationTabController.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/UnreadCountChange.h"
#include "runtime/ServerTime.h"

#include <QtTest>

using namespace ConversationFixtures;

namespace {

using Lines = QStringList;

// A row of `type` named `title`, its last message at `time`.
ChatWidgetData row(const QString &id, const QString &type, qint64 time, bool pinned = false, int unread = 0,
                   const QString &title = QString())
{
    ChatWidgetData r;
    Conversation c = conversation(id, type, time, unread);
    c.setPinned(pinned);
    r.setConversation(c);
    Contact contact;
    contact.setMemberID(id);
    contact.setNickname(title.isEmpty() ? id : title);
    r.setContact(contact);
    return r;
}

QHash<QString, ChatWidgetData> rows(const QList<ChatWidgetData> &list)
{
    QHash<QString, ChatWidgetData> hash;
    for (const ChatWidgetData &r : list)
        hash.insert(r.conversationId(), r);
    return hash;
}

// `pinned` pinned and `others` other private chats, "p<i>" and "o<i>", newest first by index.
QHash<QString, ChatWidgetData> userRows(int pinned, int others)
{
    QList<ChatWidgetData> list;
    for (int i = 0; i < pinned; ++i)
        list << row(QStringLiteral("p%1").arg(i), "USER", 100000 - i, true);
    for (int i = 0; i < others; ++i)
        list << row(QStringLiteral("o%1").arg(i), "USER", 50000 - i);
    return rows(list);
}

QString ids(const ConversationFilterResult &result)
{
    return result.conversationIds().join(',');
}

// "98 1:3", "96 0/0+30 o0,o1", "97 3/0+4 sel=b1 ...", "54 u1=3", "92 u1": each answer.
QString describe(Command command, const QVariant &payload)
{
    switch (command) {
    case CMD_TabUnreadCountChanged: {
        const auto c = payload.value<ConversationTabUnreadCount>();
        return QStringLiteral("98 %1:%2").arg(c.type()).arg(c.count());
    }
    case CMD_ConversationFilter: {
        const auto r = payload.value<ConversationFilterResult>();
        return QStringLiteral("96 %1/%2+%3 %4").arg(r.type()).arg(r.offset()).arg(r.count()).arg(ids(r));
    }
    case CMD_ConversationFilterAndSelect: {
        const auto r = payload.value<SelectiveConversationFilterResult>();
        return QStringLiteral("97 %1/%2+%3 sel=%4").arg(r.type()).arg(r.offset()).arg(r.count()).arg(r.selectId());
    }
    case CMD_UnreadCountChanged: {
        const auto u = payload.value<UnreadCountChange>();
        return QStringLiteral("54 %1=%2").arg(u.conversationId()).arg(u.count());
    }
    default:
        return QStringLiteral("%1 %2").arg(int(command)).arg(payload.toString());
    }
}

struct TabRig
{
    TabRig()
    {
        QObject::connect(&tabs, &ConversationTabController::commandResponse,
                         [this](Command command, QVariant payload) { heard << describe(command, payload); });
    }
    ConversationTabController tabs;
    Lines heard;
};

} // namespace

// The list controllers and the tab controller: the order of each tab, its pages, the
// selection answers, the unread sums and what the interface is answered, in order.
class tst_ConversationTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pages_data();
    void pages();
    void searchFindsPublicIds_data();
    void searchFindsPublicIds();
    void selection_data();
    void selection();
    void unreadSum_data();
    void unreadSum();
    void placement();
    void aNewConversationStandsByItsStart();
    void tabAnswers();
    void incomingMessageEndToEnd();
};

void tst_ConversationTabs::initTestCase()
{
    setUpSession();
}

void tst_ConversationTabs::init()
{
    removeStore();
    ConversationFilter::setBaseCount(30);
}

void tst_ConversationTabs::pages_data()
{
    QTest::addColumn<ConversationFilter>("filter");
    QTest::addColumn<QString>("ids");
    QTest::newRow("offset 5 count 4 past 3 pinned") << ConversationFilter(1, 5, 4) << "o2,o3,o4,o5";
    QTest::newRow("the pinned come first") << ConversationFilter(1, 0, 4) << "p0,p1,p2,o0";
    QTest::newRow("an offset past the rows") << ConversationFilter(1, 13, 4) << "";
    QTest::newRow("another tab's filter") << ConversationFilter(2, 0, 4) << "";
    QTest::newRow("a search in any case at any place") << ConversationFilter(1, 0, 30, "ab") << "o8,o9";
}

// Pages count positions in the display order; the search is a case-insensitive substring
// of the title.
void tst_ConversationTabs::pages()
{
    QFETCH(ConversationFilter, filter);
    UserConversationController list;
    QHash<QString, ChatWidgetData> all = userRows(3, 8);
    all.insert("o8", row("o8", "USER", 40000, false, 0, "Abc"));
    all.insert("o9", row("o9", "USER", 30000, false, 0, "xAB"));
    list.setChatWidgetDataList(all, {}, {});

    const ConversationFilterResult result = list.filterConversations(filter);

    QTEST(ids(result), "ids");
    QCOMPARE(result.type(), filter.type());
    QCOMPARE(result.offset(), filter.offset());
    QCOMPARE(result.count(), filter.count());
}

void tst_ConversationTabs::searchFindsPublicIds_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("ids");
    QTest::newRow("a channel by its id") << "sara_chan5" << "sara_chan5";
    QTest::newRow("a channel by its id written with @") << "@sara_chan5" << "sara_chan5";
    QTest::newRow("a part of the id, in capitals") << "@SARA" << "sara_chan5";
    QTest::newRow("a bot by its id") << "@help" << "helper";
    QTest::newRow("the @ alone") << "@" << "";
    QTest::newRow("a user's id is the service's own") << "u_demo" << "";
    QTest::newRow("the title still") << "Dara" << "u_demo_second";
}

// A channel or a bot is found by the id its page shows ("@sara_chan5"), with or without the
// "@"; a user's or a group's id is the service's own, unknown to the user, and finds nothing
// (before, only titles were searched, and a channel's id found nothing).
void tst_ConversationTabs::searchFindsPublicIds()
{
    QFETCH(QString, search);
    AllConversationController list;
    QHash<QString, ChatWidgetData> all;
    all.insert("sara_chan5", row("sara_chan5", "CHANNEL", 40000, false, 0, QStringLiteral("\u06a9\u0627\u0646\u0627\u0644")));
    all.insert("helper", row("helper", "BOT", 30000, false, 0, "Helper"));
    all.insert("u_demo_second", row("u_demo_second", "USER", 20000, false, 0, "Dara (demo)"));
    all.insert("g_demo", row("g_demo", "GROUP", 10000, false, 0, "Friends"));
    list.setChatWidgetDataList(all, {}, {});

    QTEST(ids(list.filterConversations(ConversationFilter(0, 0, 30, search))), "ids");
}

void tst_ConversationTabs::selection_data()
{
    QTest::addColumn<int>("pinned");
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selectedAt");
    QTest::newRow("a row deep in the list and two past it") << 0 << 100 << "o40" << 43 << 40;
    QTest::newRow("a row near the top brings a page") << 0 << 100 << "o3" << 30 << 3;
    QTest::newRow("a new chat below 2 pinned") << 2 << 50 << "new" << 30 << 2;
    QTest::newRow("a new chat below 40 pinned") << 40 << 50 << "new" << 43 << 40;
}

// A selection cuts the list from the top: at least a page, and two rows past the row;
// a chat without a row yet stands just below the pinned rows.
void tst_ConversationTabs::selection()
{
    QFETCH(int, pinned);
    QFETCH(int, others);
    QFETCH(QString, select);
    UserConversationController list;
    list.setChatWidgetDataList(userRows(pinned, others), {}, {});
    QSignalSpy answers(&list, &ConversationListController::filterAndSelect);

    Contact contact;
    contact.setMemberID(select);
    list.startMessaging(contact);

    QCOMPARE(answers.size(), 1);
    const auto result = answers.first().first().value<SelectiveConversationFilterResult>();
    QTEST(result.size(), "rows");
    QCOMPARE(result.count(), result.size());
    QCOMPARE(result.selectId(), select);
    QTEST(result.indexOf(select), "selectedAt");
    QCOMPARE(result.conversationIds().count(select), 1);
}

void tst_ConversationTabs::unreadSum_data()
{
    QTest::addColumn<QList<int>>("unread");
    QTest::addColumn<QList<bool>>("muted");
    QTest::addColumn<int>("least");
    QTest::addColumn<int>("most");
    QTest::newRow("60 and 50 reach the cap") << QList<int>{60, 50} << QList<bool>{false, false} << 100 << 110;
    QTest::newRow("30, 20 and 10") << QList<int>{30, 20, 10} << QList<bool>{false, false, false} << 60 << 60;
    QTest::newRow("a muted row adds nothing") << QList<int>{30, 40} << QList<bool>{false, true} << 30 << 30;
    QTest::newRow("a count the server did not send adds nothing")
        << QList<int>{30, -1} << QList<bool>{false, false} << 30 << 30;
}

// The tab's unread figure: muted rows left out, exact below 100.
void tst_ConversationTabs::unreadSum()
{
    QFETCH(QList<int>, unread);
    QFETCH(QList<bool>, muted);
    QList<ChatWidgetData> list;
    for (int i = 0; i < unread.size(); ++i) {
        ChatWidgetData r = row(QString::number(i), "GROUP", 100 + i, false, unread.at(i));
        r.conversationRef().setMute(muted.at(i));
        list << r;
    }
    GroupConversationController groups;
    UserConversationController users;
    QSignalSpy figures(&groups, &ConversationListController::tabUnreadCountChanged);
    QSignalSpy userFigures(&users, &ConversationListController::tabUnreadCountChanged);
    for (const ChatWidgetData &r : list) {
        groups.addChatWidgetData(r);
        users.addChatWidgetData(r);
    }

    QCOMPARE(figures.size(), unread.size());
    QCOMPARE(userFigures.size(), 0);
    const int sum = figures.last().first().value<ConversationTabUnreadCount>().count();
    QFETCH(int, least);
    QFETCH(int, most);
    QVERIFY2(sum >= least && sum <= most, qPrintable(QString::number(sum)));
}

// Placement: a row placed later stands after rows of the same time; a pin moves the row,
// a mute copy with a changed pin does not; the channels tab takes bots.
void tst_ConversationTabs::placement()
{
    ChannelConversationController channels;
    channels.addChatWidgetData(row("c1", "CHANNEL", 100));
    channels.addChatWidgetData(row("b1", "BOT", 100));
    channels.addChatWidgetData(row("g1", "GROUP", 300));
    QCOMPARE(channels.displayOrder(), (QStringList{"c1", "b1"}));

    Conversation pinnedBot = row("b1", "BOT", 100, true).conversation();
    Conversation pinnedChannel = row("c1", "CHANNEL", 100, true).conversation();
    channels.updateMuteStatus(pinnedChannel);
    QCOMPARE(channels.displayOrder(), (QStringList{"c1", "b1"}));
    channels.setConversation(pinnedBot);
    QCOMPARE(channels.displayOrder(), (QStringList{"b1", "c1"}));
}

// A channel just made or followed has no post yet: its row stands by when it came, above the
// rows of older posts, not at the bottom of the tab until its first post.
void tst_ConversationTabs::aNewConversationStandsByItsStart()
{
    ChannelConversationController channels;
    const qint64 now = ServerTime::currentMSecsSinceEpoch();
    channels.addChatWidgetData(row("c1", "CHANNEL", now - 60000));
    channels.addChatWidgetData(row("c2", "CHANNEL", now - 120000));
    ChatWidgetData created = row("new", "CHANNEL", 0);
    created.conversationRef().initNew();
    channels.addChatWidgetData(created);
    QCOMPARE(channels.displayOrder(), (QStringList{"new", "c1", "c2"}));
}

// What the interface hears from the tab controller, in order.
void tst_ConversationTabs::tabAnswers()
{
    TabRig rig;
    // Before the first whole list the merged tab's first page is in force: a chat added
    // then is listed there at once.
    rig.tabs.chatWidgetDataAdded(row("u0", "USER", 10));
    QCOMPARE(rig.heard, (Lines{"98 1:0", "98 0:0", "96 0/0+30 u0"}));

    rig.heard.clear();
    QHash<QString, ChatWidgetData> initial = userRows(0, 60);
    initial.insert("g1", row("g1", "GROUP", 70000, false, 2));
    rig.tabs.cwdIntialList(initial);
    QCOMPARE(rig.heard.mid(0, 4), (Lines{"98 1:0", "98 2:2", "98 3:0", "98 0:2"}));
    QCOMPARE(rig.heard.size(), 5);
    QVERIFY(rig.heard.at(4).startsWith("96 0/0+30 g1,o0,o1,"));

    rig.heard.clear();
    rig.tabs.filterConversations(ConversationFilter(0, 0, 0));
    QCOMPARE(rig.heard, Lines{});
    rig.tabs.filterConversations(ConversationFilter(0, 30, 30));
    rig.heard.clear();
    rig.tabs.pinStatusChanged(row("o59", "USER", 50000 - 59, true).conversation());
    QCOMPARE(rig.heard.size(), 1);
    QVERIFY(rig.heard.at(0).startsWith("96 0/0+60 o59,g1,o0,"));

    rig.heard.clear();
    rig.tabs.filterConversations(ConversationFilter(5, 0, 10));
    rig.tabs.chatWidgetDataAdded(row("g2", "GROUP", 1));
    QCOMPARE(rig.heard, (Lines{"96 0/0+0 ", "98 2:2", "98 0:2", "96 0/0+0 "}));

    rig.heard.clear();
    rig.tabs.conversationRemoved("nobody");
    rig.tabs.conversationRemoved("o1");
    QCOMPARE(rig.heard, (Lines{"98 1:0", "98 0:2", "92 o1"}));

    rig.heard.clear();
    BotData bot;
    bot.setId("b9");
    rig.tabs.viewBot(bot);
    rig.tabs.chatWidgetDataAdded(row("c9", "CHANNEL", 1));
    QCOMPARE(rig.heard, (Lines{"97 3/0+1 sel=b9", "98 3:0", "98 0:2", "96 3/0+1 c9"}));
}

// End to end with the store: a message that arrives moves its conversation to the top,
// and the interface hears the tabs' unread sums, the page again, and the row's count.
void tst_ConversationTabs::incomingMessageEndToEnd()
{
    ConversationDataHandler handler;
    TabRig rig;
    using H = ConversationDataHandler;
    using T = ConversationTabController;
    QObject::connect(&handler, &H::lastMessageChanged, &rig.tabs, &T::lastMessageChanged);
    QObject::connect(&handler, &H::unreadCountChanged, &rig.tabs, &T::unreadCountChanged);
    QHash<QString, ChatWidgetData> initial;
    for (const QString &id : QStringList{"u1", "u2", "u3"}) {
        const ChatWidgetData r = row(id, "USER", 100 * id.mid(1).toInt(), false, 1);
        handler.dataBase()->addConversation(r.conversation(), true);
        initial.insert(id, r);
    }
    rig.tabs.cwdIntialList(initial);
    QCOMPARE(rig.heard.last(), QStringLiteral("96 0/0+30 u3,u2,u1"));
    rig.heard.clear();

    handler.messageController()->updateLastMessage(message("u1", "m2", 500, "u1"));

    QCOMPARE(rig.heard, (Lines{"98 1:4", "98 0:4", "96 0/0+30 u1,u3,u2", "98 1:4", "98 0:4", "54 u1=2"}));
}

QTEST_GUILESS_MAIN(tst_ConversationTabs)
#include "tst_conversationtabs.moc"
