#include "ConversationFixtures.h"

#include "conversationstore/ConversationDataHandler.h"
#include "model/conversation/LastMessageCondition.h"
#include "runtime/SettingsStore.h"
#include "support/WebApiServerRig.h"
#include "testserver/ConversationListTestService.h"
#include "webapi/KelvaniWebApi.h"
#include "webapi/ProcedureHandler.h"

#include <QtTest>

#include <memory>

using namespace ConversationFixtures;

namespace {

using Lines = QStringList;

constexpr int QuietTimeoutMs = 10000;
constexpr qint64 ServerEpoch = 1700000000000;

QString sortedIds(QStringList ids)
{
    ids.sort();
    return '[' + ids.join(' ') + ']';
}

// Rows by id, "+" marking a row that carries the entity of its kind.
QString rowsText(const QHash<QString, ChatWidgetData> &rows)
{
    QStringList ids;
    for (const ChatWidgetData &row : rows) {
        const bool entity = !row.contactCopy().memberID().isEmpty() || !row.groupInfo().isEmpty()
                            || !row.channelInfo().isEmpty() || !row.botData().id().isEmpty();
        ids << row.conversationId() + (entity ? "+" : "");
    }
    return sortedIds(ids);
}

// A server entry "id:TYPE[:key=value...]" with unread=, clear= or update= times.
QJsonObject entry(const QString &notation)
{
    const QStringList parts = notation.split(':');
    QJsonObject json{{"Id", parts.value(0)},
                     {"Type", parts.value(1)},
                     {"LastMessage", "MESSAGE_DELETED"},
                     {"UnreadCount", "0"}};
    const QHash<QString, QString> keys{{"unread", "UnreadCount"}, {"clear", "LastClearTime"}, {"update", "LastUpdate"}};
    for (const QString &part : parts.mid(2))
        json.insert(keys.value(part.section('=', 0, 0)), part.section('=', 1));
    return json;
}

// Lines of one kind heard in a row come from one pass over a hash, in no set order.
Lines normalised(const Lines &lines)
{
    Lines result;
    Lines run;
    auto flush = [&] {
        run.sort();
        result << run;
        run.clear();
    };
    for (const QString &line : lines) {
        if (!run.isEmpty() && run.first().section(' ', 0, 0) != line.section(' ', 0, 0))
            flush();
        run << line;
    }
    flush();
    return result;
}

// The local service playing the user's conversation list, started before the client so
// that the client's address is the server's.
struct Service : WebApiServerRig
{
    ConversationListTestService conversations{&server, &service};

    Service()
    {
        conversations.setClock(ServerEpoch);
        seedSession();
    }
};

// The conversation data handler wired to the web API as its manager wires it; its signals
// and the requests that reached the server, as text.
struct MergeRoad : Service
{
    KelvaniWebApi api;
    std::unique_ptr<ConversationDataHandler> handler;
    // Another holder of the conversation database, which keeps the handler's store closed.
    std::unique_ptr<ConversationDataBase> holder;
    Lines heard;
    int asked = 0;
    int finished = 0;
    int seenRequests = 0;

    MergeRoad()
    {
        QObject::connect(api.handler(), &ProcedureHandler::result, [this] { ++finished; });
        open();
    }

    void open()
    {
        handler = std::make_unique<ConversationDataHandler>();
        ConversationDataHandler *h = handler.get();
        using H = ConversationDataHandler;
        QObject::connect(h, &H::start, &api, &KelvaniWebApi::start);
        QObject::connect(h, &H::start, [this] { ++asked; });
        QObject::connect(api.handler(), &ProcedureHandler::replyReport, h, &H::processReply);
        QObject::connect(h, &H::cwdInitialList, [this](QHash<QString, ChatWidgetData> rows) {
            heard << "initial " + rowsText(rows);
        });
        QObject::connect(h, &H::cwdUpdateList, [this](QHash<QString, ChatWidgetData> rows) {
            heard << "update " + rowsText(rows);
        });
        QObject::connect(h, &H::chatWidgetDataAdded, [this](ChatWidgetData row) {
            const Conversation c = row.conversation();
            heard << QStringLiteral("row %1 %2 unread=%3 mute=%4 pin=%5")
                             .arg(row.conversationId(), lastMessageConditionName(c.lastMessageCondition()))
                             .arg(c.unreadCount())
                             .arg(c.mute())
                             .arg(c.pinned());
        });
        QObject::connect(h, &H::conversationAdded, [this](Conversation c) {
            heard << QStringLiteral("added %1 unread=%2").arg(c.id()).arg(c.unreadCount());
        });
        QObject::connect(h, &H::conversationUpdated, [this](Conversation c) {
            heard << QStringLiteral("updated %1 unread=%2").arg(c.id()).arg(c.unreadCount());
        });
        QObject::connect(h, &H::conversationRemoved, [this](QString id) { heard << "removed " + id; });
        QObject::connect(h, &H::analyzeChatWindowReset, [this](Conversation c) { heard << "reset " + c.id(); });
        QObject::connect(h, &H::conversationListInitialUserChats,
                         [this](QStringList ids) { heard << "users " + sortedIds(ids); });
        QObject::connect(h, &H::conversationListInitialBotChats,
                         [this](QStringList ids) { heard << "bots " + sortedIds(ids); });
        QObject::connect(h, &H::clearMessages, [this](ConversationClearedMessage cleared) {
            heard << QStringLiteral("clear %1 %2").arg(cleared.conversationId()).arg(cleared.clearTimestamp());
        });
    }

    // The conversation requests that reached the server since the last look.
    Lines wire()
    {
        Lines lines;
        const QList<RecordedRequest> requests = server.requests();
        for (const RecordedRequest &request : requests.mid(seenRequests)) {
            if (request.path.endsWith("/List/"))
                lines << "list";
            else if (request.path.endsWith("/Updates/"))
                lines << "update from "
                                 + QString::number(request.json().value("FromTimestamp").toString().toLongLong()
                                                   - ServerEpoch);
        }
        seenRequests = requests.size();
        return lines;
    }

    // The user's one-to-one partner u1, group g1 and bot b1, as the managers know them.
    void start()
    {
        Contact partner;
        partner.setMemberID("u1");
        GroupInfo group;
        group.setGroupJID("g1");
        BotData bot;
        bot.setId("b1");
        handler->initializeConversations({{"u1", partner}}, {{"g1", group}}, {}, {{"b1", bot}});
    }

    static QHash<QString, GroupInfo> groups(const QString &ids)
    {
        QHash<QString, GroupInfo> infos;
        for (const QString &id : ids.split(',', Qt::SkipEmptyParts)) {
            GroupInfo info;
            // "-" is a group the reply gave without its id.
            if (id != "-")
                info.setGroupJID(id);
            infos.insert(id, info);
        }
        return infos;
    }

    static QHash<QString, ChannelInfo> channels(const QString &ids)
    {
        QHash<QString, ChannelInfo> infos;
        for (const QString &id : ids.split(',', Qt::SkipEmptyParts)) {
            ChannelInfo info;
            info.setChannelID(id);
            infos.insert(id, info);
        }
        return infos;
    }

    // Steps separated by ";"; see the data function.
    void play(const QString &script, Lines *wireSeen)
    {
        for (const QString &raw : script.split(';', Qt::SkipEmptyParts)) {
            const QString step = raw.trimmed();
            const QString verb = step.section(' ', 0, 0);
            const QString argument = step.section(' ', 1);
            if (verb == "serve") {
                for (const QString &notation : argument.split(',', Qt::SkipEmptyParts))
                    conversations.putConversation(entry(notation));
            } else if (verb == "drop") {
                conversations.removeConversation(argument);
            } else if (verb == "start") {
                start();
            } else if (verb == "connect") {
                handler->xmppChatClientConnected(0);
            } else if (verb == "groups") {
                handler->setUserListGroupInfos(groups(argument));
            } else if (verb == "channels") {
                handler->setUserListChannelInfos(channels(argument));
            } else if (verb == "then") {
                QVERIFY(QTest::qWaitFor([this] { return finished == asked; }, QuietTimeoutMs));
            } else if (verb == "restart") {
                handler.reset();
                open();
            } else if (verb == "lock") {
                handler.reset();
                holder = std::make_unique<ConversationDataBase>();
                open();
            } else if (verb == "forget") {
                handler->dataBase()->setConversationListRequestTime(0);
            } else if (verb == "quiet") {
                heard.clear();
                wire();
            } else {
                QFAIL(qPrintable("unknown step " + step));
            }
        }
        *wireSeen = wire();
    }
};

} // namespace

// The conversation list merge against the local service: what is asked for at start and
// on each connect, how the server's list and updates meet the stored records and the
// user's groups and channels, and what the tabs and managers are told.
class tst_ConversationMerge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void merge_data();
    void merge();
    void largeListIsHandedOutInParts();
};

void tst_ConversationMerge::initTestCase()
{
    setUpSession();
}

void tst_ConversationMerge::init()
{
    removeStore();
    SettingsStore::instance()->removeAll();
    SettingsStore::instance()->saveSettings();
}

void tst_ConversationMerge::merge_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("wire");
    QTest::addColumn<Lines>("heard");
    QTest::addColumn<QString>("stored");

    // Steps: "serve id:TYPE[:unread=n|clear=t|update=t],..." puts conversations on the
    // server (each change moves its clock on by one); "drop id" removes one there;
    // "start" initialises the handler with the managers' partner u1, group g1 and bot b1;
    // "groups ids" ("-" a group without id) and "channels ids" hand over a "User List";
    // "connect" is a chat-server connect; "then" waits for every reply asked for;
    // "restart" builds the handler anew on the same store, "lock" while another holder
    // keeps the database closed to it; "forget" zeroes the stored request time; "quiet"
    // forgets what was heard and sent.
    QTest::newRow("first start: nothing shows until the list and both user lists are in")
        << "serve u1:USER,g1:GROUP,g2:GROUP,c1:CHANNEL,b1:BOT; start; then; groups g1,g3,-; channels c1"
        << Lines{"list"}
        << Lines{"row g3 DELETED unread=0 mute=0 pin=0", "removed g2", "initial [b1 c1+ g1+ g3+ u1]", "users [u1]",
                 "bots [b1]"}
        << "b1,c1,g1,g3,u1";
    QTest::newRow("the next start shows the stored list at once and asks for what changed since")
        << "serve u1:USER,g1:GROUP,b1:BOT; start; then; groups g1; channels; quiet; restart; start; then; connect"
        << Lines{"update from 3"} << Lines{"initial [b1+ g1+ u1+]"} << "b1,g1,u1";
    QTest::newRow("the first connect asks nothing, a reconnect asks for the changes")
        << "serve u1:USER; start; then; groups; channels; connect; quiet; serve u2:USER:unread=1; connect; then;"
           "groups; channels"
        << Lines{"update from 1"}
        << Lines{"added u2 unread=1", "update [u1+ u2]", "users [u1 u2]", "bots []"} << "u1,u2";
    QTest::newRow("an update replaces, adds, clears and removes, and drops new bots")
        << "serve u1:USER:update=900,g1:GROUP,c1:CHANNEL,b1:BOT; start; then; groups g1; channels c1; quiet;"
           "serve u1:USER:update=5:unread=7:clear=500,u3:USER,b2:BOT,g5:GROUP:unread=4; drop g1; connect; connect;"
           "then; groups g5; channels c1"
        << Lines{"update from 4"}
        << Lines{"removed g1", "clear u1 500", "updated u1 unread=7", "reset u1", "added u3 unread=0",
                 "row g5 MESSAGE_DELETED unread=4 mute=0 pin=0", "update [b1+ c1+ g5+ u1+ u3]", "users [u1 u3]",
                 "bots [b1]"}
        << "b1,c1,g5,u1,u3";
    QTest::newRow("updates that arrive before the user lists are merged together")
        << "serve u1:USER; start; then; groups; channels; connect; quiet; serve u2:USER; connect; then;"
           "serve u3:USER; connect; then; groups; channels"
        << Lines{"update from 1", "update from 2"}
        << Lines{"added u2 unread=0", "added u3 unread=0", "update [u1+ u2 u3]", "users [u1 u2 u3]", "bots []"}
        << "u1,u2,u3";
    QTest::newRow("an update that waited with the list is merged after it on the same user lists")
        << "serve u1:USER; start; then; connect; serve u2:USER,g2:GROUP:unread=3; connect; then; groups g2; channels"
        << Lines{"list", "update from 1"}
        << Lines{"row g2 DELETED unread=0 mute=0 pin=0", "initial [g2+ u1]", "users [u1]", "bots []",
                 "updated g2 unread=3", "reset g2", "added u2 unread=0", "update [g2+ u1+ u2]", "users [u1 u2]",
                 "bots []"}
        << "g2,u1,u2";
    QTest::newRow("a list that lacks a stored conversation hides it until the next start")
        << "serve x:USER,u1:USER; start; then; groups; channels; drop x; restart; forget; start; then; groups;"
           "channels; quiet; restart; start; then"
        << Lines{"update from 3"} << Lines{"initial [u1+ x]"} << "u1,x";
    // The account's own traffic to itself (its clock probe) may have the server list a chat
    // of the user with the user ("me"): neither the list nor an update makes that row.
    QTest::newRow("the list's chat with the user's own account makes no row")
        << "serve u1:USER,me:USER:unread=1; start; then; groups; channels" << Lines{"list"}
        << Lines{"initial [u1]", "users [u1]", "bots []"} << "u1";
    QTest::newRow("a reconnect's chat with the user's own account makes no row")
        << "serve u1:USER; start; then; groups; channels; connect; quiet; serve me:USER,u2:USER; connect; then;"
           "groups; channels"
        << Lines{"update from 1"}
        << Lines{"added u2 unread=0", "update [u1+ u2]", "users [u1 u2]", "bots []"} << "u1,u2";
    QTest::newRow("a store that cannot write shows nothing it does not hold")
        << "serve u1:USER,g1:GROUP; lock; start; then; groups g1,g3; channels" << Lines{"list"}
        << Lines{"initial []", "users []", "bots []"} << "";
}

void tst_ConversationMerge::merge()
{
    QFETCH(QString, script);
    MergeRoad road;
    QVERIFY(road.isReady());

    Lines wire;
    road.play(script, &wire);
    if (QTest::currentTestFailed())
        return;

    QTEST(wire, "wire");
    QTEST(normalised(road.heard), "heard");
    QStringList stored = road.handler->dataBase()->loadConversationIds().values();
    stored.sort();
    QTEST(stored.join(','), "stored");
    // The working set holds nothing the store does not hold.
    for (const QString &id : road.handler->conversations().keys())
        QVERIFY2(stored.contains(id), qPrintable(id));
}

QTEST_GUILESS_MAIN(tst_ConversationMerge)
#include "tst_conversationmerge.moc"

// Every id of a list of tens of thousands makes a chat, a recipient or a bot record in the
// managers: the ids go to them in parts over turns of the event loop, so that a command
// coming meanwhile is answered. Every user and bot id is handed out once, in its kind's
// signal; none is lost, doubled or told after its conversation went.
void tst_ConversationMerge::largeListIsHandedOutInParts()
{
    constexpr int kUsers = 12000;
    constexpr int kBots = 3000;
    MergeRoad road;
    QVERIFY(road.isReady());
    QSet<QString> expectedUsers;
    QSet<QString> expectedBots;
    for (int i = 0; i < kUsers; ++i) {
        road.conversations.putConversation(entry(QStringLiteral("u%1:USER").arg(i)));
        expectedUsers.insert(QStringLiteral("u%1").arg(i));
    }
    for (int i = 0; i < kBots; ++i) {
        road.conversations.putConversation(entry(QStringLiteral("b%1:BOT").arg(i)));
        expectedBots.insert(QStringLiteral("b%1").arg(i));
    }
    road.conversations.putConversation(entry("g1:GROUP"));

    // Turns of the event loop, and the turn each part came in.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
    ticker.start(0);
    QStringList users;
    QStringList bots;
    QSet<int> partTurns;
    int parts = 0;
    // The managers' work for an id, about: a few microseconds each.
    const auto work = [](const QStringList &ids) {
        QElapsedTimer clock;
        clock.start();
        while (clock.nsecsElapsed() < ids.size() * 5000LL) {
        }
    };
    QString removedMeanwhile;
    ConversationDataHandler *h = road.handler.get();
    QObject::connect(h, &ConversationDataHandler::conversationListInitialUserChats, [&](QStringList ids) {
        ++parts;
        partTurns.insert(turns);
        users << ids;
        work(ids);
        // A conversation that goes after the first part is never told after it.
        if (parts == 1) {
            for (const QString &id : qAsConst(expectedUsers)) {
                if (!ids.contains(id)) {
                    removedMeanwhile = id;
                    break;
                }
            }
            h->removeConversation(removedMeanwhile);
        }
    });
    QObject::connect(h, &ConversationDataHandler::conversationListInitialBotChats, [&](QStringList ids) {
        ++parts;
        partTurns.insert(turns);
        bots << ids;
        work(ids);
    });

    Lines wire;
    road.play("start; then; groups g1; channels", &wire);
    QCOMPARE(wire, Lines{"list"});
    QTRY_VERIFY_WITH_TIMEOUT(users.size() + bots.size() >= kUsers - 1 + kBots, QuietTimeoutMs);
    QTest::qWait(50);

    expectedUsers.remove(removedMeanwhile);
    const QSet<QString> toldUsers(users.cbegin(), users.cend());
    const QSet<QString> toldBots(bots.cbegin(), bots.cend());
    QCOMPARE(users.size(), toldUsers.size());
    QCOMPARE(bots.size(), toldBots.size());
    QCOMPARE(toldUsers, expectedUsers);
    QCOMPARE(toldBots, expectedBots);
    // Several parts, with other events handled between them.
    QVERIFY2(partTurns.size() > 2,
             qPrintable(QStringLiteral("%1 parts in %2 turns").arg(parts).arg(partTurns.size())));
}
