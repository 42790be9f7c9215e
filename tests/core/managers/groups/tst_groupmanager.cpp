#include "managers/groups/Group.h"
#include "managers/groups/GroupManager.h"
#include "model/command/CommandMetaTypes.h"
#include "model/control/ControlMetaTypes.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/conversation/ConversationMetaTypes.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/EntityMetaTypes.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "runtime/DataBase.h"
#include "runtime/Globals.h"
#include "runtime/JsonText.h"
#include "support/EnumNames.h"
#include "support/RequestLog.h"
#include "support/StoreSeeds.h"
#include "webapi/ApiResultCode.h"
#include "webapi/handlers/HandlerMetaTypes.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace {

const QString Me = QStringLiteral("me");
const QString kStoreName = QStringLiteral("groupsDatabase");

GroupInfo groupRecord(const QString &jid, bool removed = false)
{
    GroupInfo info;
    info.setGroupJID(jid);
    info.setGroupName(QStringLiteral("name of ") + jid);
    info.setMyRole(MemberRole::Member);
    info.setRemoved(removed);
    return info;
}

// Writes the group store as an earlier run left it: the list as given, then the records.
void seedStore(const QString &list, const QList<GroupInfo> &records, const QHash<QString, QString> &raw = {})
{
    DataBase db;
    db.setDBName(kStoreName, true);
    db.putString(QStringLiteral("PrivateGroups"), list);
    for (const GroupInfo &info : records)
        db.putString(info.groupJID(), jsonValueToCompactString(info.toDBJson()));
    for (auto it = raw.constBegin(); it != raw.constEnd(); ++it)
        db.putString(it.key(), it.value());
    db.close();
}

// The stored member table of a group, as a "Group Members Info" answer left it.
QHash<QString, QString> memberTable(const QString &jid, const StoreSeeds::MemberRoles &roles)
{
    return {{QStringLiteral("MEMBERS_") + jid, StoreSeeds::groupMembersText(roles)}};
}

Message groupText(const QString &id, qint64 time, const QString &group = QStringLiteral("g1"),
                  const QString &author = QStringLiteral("bob"))
{
    Message message(MessageMajorType::GroupChat, author, group, QStringLiteral("text of ") + id);
    message.setMessageId(id);
    message.setSendTimeInGmt(time);
    return message;
}

// A control message from `sender` in the room `room`, carrying `record`.
Message notice(int minorType, const QJsonObject &record, const QString &sender, const QString &room)
{
    Message message;
    message.setMajorType(MessageMajorType::ControlMessage);
    message.setMinorType(minorType);
    message.setMessageId(QStringLiteral("n-%1-%2").arg(minorType).arg(sender));
    message.setSendTimeInGmt(90000);
    message.setFrom(room);
    message.setUserId(sender);
    message.setControlMessageConversationType(ConversationType::Group);
    message.setJsonObject(record);
    return message;
}

// One group archive page as the server sends it: `ids` newest first.
QJsonObject archivePage(const QString &jid, const QStringList &ids)
{
    QJsonArray items;
    qint64 time = 500000;
    for (const QString &id : ids) {
        items.append(QJsonObject{
            {QStringLiteral("M"), QJsonObject{{QStringLiteral("MAJOR_TYPE"), QStringLiteral("GROUP_CHAT")},
                                              {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                                              {QStringLiteral("SEND_TIME_IN_GMT"), time--}}},
            {QStringLiteral("F"), QStringLiteral("bob@chat.example")},
            {QStringLiteral("I"), id},
            {QStringLiteral("B"), QStringLiteral("text of ") + id},
            {QStringLiteral("S"), QStringLiteral("NORMAL")},
        });
    }
    return {{QStringLiteral("GroupId"), jid}, {QStringLiteral("Messages"), items}};
}

QStringList ids(const QList<Message> &messages)
{
    QStringList list;
    for (const Message &message : messages)
        list << message.messageId();
    return list;
}

QString sortedKeys(const QStringList &keys)
{
    QStringList sorted = keys;
    sorted.sort();
    return sorted.join(QLatin1Char(','));
}

// The group manager as the central manager sees it: what it asks of the web API, and
// one short line for every signal and answer it gives, in order.
struct Road {
    GroupManager manager;
    RequestLog requests{&manager};
    QStringList lines;
    QList<QPair<int, QVariant>> answers;

    Road()
    {
        GroupManager *m = &manager;
        const auto hear = [this](const QString &line) { lines << line; };
        const auto info = [](const GroupInfo &g) {
            return g.groupJID() + (g.removed() ? QStringLiteral(" removed") : QString());
        };
        QObject::connect(m, &GroupManager::groupAdded, [=](GroupInfo g) { hear("added " + info(g)); });
        QObject::connect(m, &GroupManager::groupAddedAndSelect, [=](GroupInfo g) { hear("added+select " + info(g)); });
        QObject::connect(m, &GroupManager::groupUpdated, [=](GroupInfo g) { hear("updated " + info(g)); });
        QObject::connect(m, &GroupManager::groupRemoved, [=](QString jid) { hear("removed " + jid); });
        QObject::connect(m, &GroupManager::groupCreated, [=](QString jid) { hear("created " + jid); });
        QObject::connect(m, &GroupManager::setXmppRooms,
                         [=](QStringList jids) { hear("rooms " + sortedKeys(jids)); });
        QObject::connect(m, &GroupManager::setXmppRoom, [=](QString jid) { hear("room " + jid); });
        QObject::connect(m, &GroupManager::removeXmppRoom, [=](QString jid) { hear("leave room " + jid); });
        QObject::connect(m, &GroupManager::selectConversation, [=](QString jid) { hear("select " + jid); });
        QObject::connect(m, &GroupManager::openGroupProfile, [=](GroupInfo g) { hear("profile " + info(g)); });
        QObject::connect(m, &GroupManager::setConversationUnreadCountTo1, [=](QString jid) { hear("unread1 " + jid); });
        QObject::connect(m, &GroupManager::sendGroupControlMessage, [=](Message msg) {
            hear(QStringLiteral("send %1 %2 %3").arg(msg.minorType()).arg(msg.from(), msg.userId()));
        });
        QObject::connect(m, &GroupManager::userListGroupInfosReady, [=](QHash<QString, GroupInfo> groups) {
            QStringList keys;
            for (const GroupInfo &g : groups)
                keys << info(g).replace(QStringLiteral(" removed"), QStringLiteral("-"));
            hear("user list " + sortedKeys(keys));
        });
        QObject::connect(m, &CommandReceiver::commandResponse, [this](Command command, QVariant value) {
            answers.append({int(command), value});
            if (command == CMD_MessagePairAdded)
                lines << "pair " + value.value<MessagePair>().message().messageId();
            else if (command != CMD_GetMessages)
                lines << "answer " + EnumNames::command(command) + ' ' + answerText(value);
        });
    }

    static QString answerText(const QVariant &value)
    {
        if (value.canConvert<QStringList>() && value.userType() == QMetaType::QStringList)
            return value.toStringList().join(QLatin1Char(' '));
        if (value.userType() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return value.toString();
    }

    QList<MessageReply> pages() const
    {
        QList<MessageReply> found;
        for (const auto &answer : answers) {
            if (answer.first == CMD_GetMessages)
                found << answer.second.value<MessageReply>();
        }
        return found;
    }

    void load()
    {
        QSignalSpy loaded(&manager, &AbstractManager::loadingFinished);
        manager.startLoading();
        QCOMPARE(loaded.count(), 1);
    }
    void forget()
    {
        lines.clear();
        answers.clear();
        requests.take();
    }
    // The web API answered a procedure the handler asked for.
    void answer(ApiProcedure::Type procedure, int code, const QJsonObject &reply = {})
    {
        manager.result(procedure, code);
        if (code == ApiResultCode::Success)
            manager.processReply(procedure, reply);
    }
};

QString archiveRequest(const QString &jid, const QString &from = QString())
{
    return QStringLiteral("GroupArchive Count=\"20\" GroupId=\"%1\" MessageId=\"%2\"").arg(jid, from);
}

QString request(const char *procedure, const QString &jid)
{
    return QStringLiteral("%1 GroupJID=\"%2\"").arg(QLatin1String(procedure), jid);
}

} // namespace

class tst_GroupManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadingTakesEachStoredGroupOnce();
    void ownRemovalNoticeNamesTheMember();
    void removalOfTheUserLeavesOneMemberFewer_data();
    void removalOfTheUserLeavesOneMemberFewer();
    void userListReconcilesTheStore_data();
    void userListReconcilesTheStore();
    void firstPageComesFromTheStoreThenTheArchive();
    void historyNeverStalls_data();
    void historyNeverStalls();
    void aGroupWithoutHistoryEndsItsLoading();
    void controlMessageReactions_data();
    void controlMessageReactions();
    void creatingAGroupBuildsItsIdAndMembers_data();
    void creatingAGroupBuildsItsIdAndMembers();
    void membershipAnswersFollowTheirResults();
    void profileLookupAndJoinSelectOrAsk();
    void invitationBringsTheGroupIn();
    void membershipClaimsWaitForTheServer_data();
    void membershipClaimsWaitForTheServer();
    void deletionAnswersOnlyWhatItDeleted();
    void resetEmptiesTheStoreAndThePending();
};

void tst_GroupManager::initTestCase()
{
    registerCommandMetaTypes();
    registerControlMetaTypes();
    registerConversationMetaTypes();
    registerEntityMetaTypes();
    registerMessageMetaTypes();
    registerHandlerMetaTypes();
    Globals::setUserName(Me);
}

void tst_GroupManager::init()
{
    // Each test starts from no store at all: the group list and every group's messages.
    QDir(DataBase::dataFolder()).removeRecursively();
}

// A list that names a group twice (or a group whose record is unreadable) loads each
// readable group once: one object, one message store, one room.
void tst_GroupManager::loadingTakesEachStoredGroupOnce()
{
    seedStore(QStringLiteral("g1,g2,g1,bad"), {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"))},
              {{QStringLiteral("bad"), QStringLiteral("not json")}});
    Road road;
    road.load();
    QCOMPARE(sortedKeys(road.manager.conversationGroupInfos().keys()), QStringLiteral("g1,g2"));
    QCOMPARE(road.manager.findChildren<Group *>().size(), 2);
    QVERIFY(road.lines.isEmpty());
    road.manager.joinXmppRooms();
    QCOMPARE(road.lines, QStringList{QStringLiteral("rooms g1,g2")});
    // Messages of the twice-named group go to its one store.
    QVERIFY(road.manager.processMessagePair(groupText(QStringLiteral("m1"), 100), false, false));
    QVERIFY(!road.manager.processMessagePair(groupText(QStringLiteral("m1"), 100), true, true));
}

void tst_GroupManager::userListReconcilesTheStore_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("storedList");

    const QJsonObject g1 = groupRecord(QStringLiteral("g1")).toJson();
    const QJsonObject g3 = groupRecord(QStringLiteral("g3")).toJson();
    QTest::newRow("no list") << QJsonObject() << QStringList() << QStringList() << "g1,g2";
    QTest::newRow("malformed list") << QJsonObject{{QStringLiteral("PrivateGroups"), QStringLiteral("g1")}}
                                    << QStringList() << QStringList() << "g1,g2";
    // g1 stays (and is active again), g3 is new and silent, g2 is gone from the server.
    QTest::newRow("server list")
        << QJsonObject{{QStringLiteral("PrivateGroups"), QJsonArray{g1, g3, QStringLiteral("junk")}}}
        << QStringList{"updated g1", "rooms g1", "rooms g1,g3", "updated g2 removed", "leave room g2",
                       "user list g1,g2-,g3"}
        << QStringList{archiveRequest(QStringLiteral("g3"))} << "g1,g2,g3";
    QTest::newRow("empty list") << QJsonObject{{QStringLiteral("PrivateGroups"), QJsonArray()}}
                                << QStringList{"rooms ", "updated g1 removed", "leave room g1", "updated g2 removed",
                                               "leave room g2", "user list g1-,g2-"}
                                << QStringList() << "g1,g2";
}

// The server's group list is the truth: known groups take its records and are active,
// new ones enter silently with their newest history asked for, missing ones are marked
// removed and their rooms left. A reply without a readable list changes nothing.
void tst_GroupManager::userListReconcilesTheStore()
{
    QFETCH(QJsonObject, reply);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, requests);
    QFETCH(QString, storedList);
    seedStore(QStringLiteral("g1,g2"), {groupRecord(QStringLiteral("g1"), true), groupRecord(QStringLiteral("g2"))});
    {
        Road road;
        road.load();
        road.manager.processReply(ApiProcedure::UserList, reply);
        // Removals come from a set: their order is not fixed.
        QStringList heard = road.lines;
        if (heard.size() > 4 && heard.at(1).startsWith(QLatin1String("updated g2"))) {
            heard.swapItemsAt(1, 3);
            heard.swapItemsAt(2, 4);
        }
        QCOMPARE(heard, lines);
        QCOMPARE(road.requests.take(), requests);
        QCOMPARE(road.manager.readPrivateGroups().join(QLatin1Char(',')), storedList);
    }
    // What the next run reads back.
    Road next;
    next.load();
    const QHash<QString, GroupInfo> stored = next.manager.conversationGroupInfos();
    QCOMPARE(stored.value(QStringLiteral("g2")).removed(), lines.contains(QLatin1String("updated g2 removed")));
}

// The first page a group is asked for in a run comes at once from its store (the newest
// 30, newest first, with the messages they reply to), then from the server's archive; the
// same request while it is served is dropped.
void tst_GroupManager::firstPageComesFromTheStoreThenTheArchive()
{
    seedStore(QStringLiteral("g1"), {groupRecord(QStringLiteral("g1"))});
    Road road;
    road.load();
    for (int i = 0; i < 35; ++i) {
        Message text = groupText(QStringLiteral("m%1").arg(i), 1000 + i);
        if (i == 34)
            text.setReplyOnMessageId(QStringLiteral("m3"));
        QVERIFY(road.manager.processMessagePair(text, false, false));
    }
    QVERIFY(road.answers.isEmpty());

    const MessageRequest first(QStringLiteral("g1"), QString(), 20, MessageMajorType::GroupChat);
    road.manager.requestMessages(first);
    road.manager.requestMessages(first);
    QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g1"))});
    QCOMPARE(road.pages().size(), 1);
    const MessageReply local = road.pages().at(0);
    QVERIFY(!local.fromArchive());
    QCOMPARE(local.count(), 30);
    QCOMPARE(ids(local.messages()).first(), QStringLiteral("m34"));
    QCOMPARE(ids(local.messages()).last(), QStringLiteral("m5"));
    // The message the newest one answers comes along, though it is older than the page.
    QCOMPARE(local.repliedMessages().keys(), QStringList{QStringLiteral("m3")});

    QSignalSpy archived(&road.manager, &GroupManager::receivedArchiveMessages);
    road.answer(ApiProcedure::GroupArchive, ApiResultCode::Success,
                archivePage(QStringLiteral("g1"), {QStringLiteral("a2"), QStringLiteral("a1")}));
    QCOMPARE(road.pages().size(), 2);
    const MessageReply server = road.pages().at(1);
    QVERIFY(server.fromArchive());
    QCOMPARE(ids(server.messages()), (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
    QCOMPARE(archived.count(), 1);
    // The page is stored, without a pair or a notification.
    QVERIFY(!road.lines.contains(QLatin1String("pair a1")));
    QVERIFY(!road.manager.processMessagePair(groupText(QStringLiteral("a1"), 1), false, false));

    // The next request of the group is served by the server alone.
    road.manager.requestMessages(MessageRequest(QStringLiteral("g1"), QStringLiteral("a1"), 20, MessageMajorType::GroupChat));
    QCOMPARE(road.pages().size(), 2);
    QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g1"), QStringLiteral("a1"))});
}

void tst_GroupManager::historyNeverStalls_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("unknown group") << "gx";
    QTest::newRow("removed group") << "g2";
    QTest::newRow("failed page") << "g1";
    QTest::newRow("unreadable page") << "g1!";
}

// A request that can get no page (its group unknown or removed, its page failed or
// unreadable) ends as failed, so the request waiting behind it is served.
void tst_GroupManager::historyNeverStalls()
{
    QFETCH(QString, blocker);
    seedStore(QStringLiteral("g1,g2,g3"),
              {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"), true), groupRecord(QStringLiteral("g3"))});
    Road road;
    road.load();
    const bool unreadable = blocker.endsWith(QLatin1Char('!'));
    const QString jid = unreadable ? blocker.chopped(1) : blocker;
    road.manager.requestMessages(MessageRequest(jid, QString(), 20, MessageMajorType::GroupChat));
    road.manager.requestMessages(MessageRequest(QStringLiteral("g3"), QString(), 20, MessageMajorType::GroupChat));
    if (jid == QLatin1String("g1")) {
        QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g1"))});
        if (unreadable)
            road.answer(ApiProcedure::GroupArchive, ApiResultCode::Success, archivePage(QStringLiteral("other"), {}));
        else
            road.answer(ApiProcedure::GroupArchive, 500);
    }
    QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g3"))});
    QVERIFY(road.pages().isEmpty());
}

// A group without a message yet (one just made) gets an empty first page from the server:
// that is its whole history, answered as such, so its window stops loading.
void tst_GroupManager::aGroupWithoutHistoryEndsItsLoading()
{
    seedStore(QStringLiteral("g1"), {groupRecord(QStringLiteral("g1"))});
    Road road;
    road.load();
    road.manager.requestMessages(MessageRequest(QStringLiteral("g1"), QString(), 20, MessageMajorType::GroupChat));
    QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g1"))});
    const int before = road.pages().size();
    road.answer(ApiProcedure::GroupArchive, ApiResultCode::Success, archivePage(QStringLiteral("g1"), {}));
    QCOMPARE(road.pages().size(), before + 1);
    const MessageReply answered = road.pages().constLast();
    QVERIFY(answered.fromArchive());
    QVERIFY(answered.messages().isEmpty());
    QVERIFY(!answered.moreMessagesExist());
}

void tst_GroupManager::controlMessageReactions_data()
{
    QTest::addColumn<Message>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("requests");

    using namespace MessageMinorType;
    const QString g1 = QStringLiteral("g1");
    const auto record = [&](const QString &secondary, const QString &key = QString(), const QString &value = QString()) {
        QJsonObject r{{QStringLiteral("JID"), g1}, {QStringLiteral("SECONDARY_USER_ID"), secondary}};
        if (!key.isEmpty())
            r.insert(key, value);
        return r;
    };
    const QStringList membersAndData{request("GroupMembersInfo", g1), request("GroupData", g1)};
    const QString pairOf = QStringLiteral("pair n-%1-%2");

    // Anybody can send an invitation: only the server's record of the group brings the
    // user in, and into its room.
    QTest::newRow("invitation of the user")
        << notice(GroupInvitation, record(Me, "USER_ROLE", "MEMBER"), "boss", "boss") << QStringList()
        << QStringList{request("GroupDataAdd", g1)};
    QTest::newRow("invitation of another") << notice(GroupInvitation, record("ann", "USER_ROLE", "MEMBER"), "boss", "boss")
                                           << QStringList() << QStringList();
    QTest::newRow("leave of another") << notice(GroupLeave, record("bob"), "bob", g1)
                                      << QStringList{pairOf.arg(GroupLeave).arg("bob")} << membersAndData;
    QTest::newRow("leave of the user") << notice(GroupLeave, record(Me), Me, g1)
                                       << QStringList{pairOf.arg(GroupLeave).arg(Me), "leave room g1", "removed g1"}
                                       << QStringList();
    // A leave is the word of the member who left: one naming the user from another is
    // neither kept nor shown.
    QTest::newRow("leave of the user forged by another")
        << notice(GroupLeave, record(Me), "bob", g1) << QStringList() << QStringList();
    // Kept in the room it came from, but it does not act on another group.
    QTest::newRow("leave from another room") << notice(GroupLeave, record(Me), Me, "g2")
                                             << QStringList{pairOf.arg(GroupLeave).arg(Me)} << QStringList();
    QTest::newRow("notice without a group")
        << notice(GroupLeave, QJsonObject{{QStringLiteral("SECONDARY_USER_ID"), Me}}, Me, g1)
        << QStringList{pairOf.arg(GroupLeave).arg(Me)} << QStringList();
    QTest::newRow("removal of the user") << notice(GroupRemove, record("boss", "REMOVED_USER_ID", Me), "boss", g1)
                                         << QStringList{pairOf.arg(GroupRemove).arg("boss"), "updated g1 removed",
                                                        "leave room g1"}
                                         << QStringList();
    QTest::newRow("removal of another") << notice(GroupRemove, record("boss", "REMOVED_USER_ID", "ann"), "boss", g1)
                                        << QStringList{pairOf.arg(GroupRemove).arg("boss")} << membersAndData;
    // A plain member removes nobody: the notice is not kept, and a removal of the user
    // waits for the server's record.
    QTest::newRow("removal of the user by a plain member")
        << notice(GroupRemove, record("ann", "REMOVED_USER_ID", Me), "ann", g1) << QStringList()
        << QStringList{request("GroupData", g1)};
    QTest::newRow("removal of another by a plain member")
        << notice(GroupRemove, record("ann", "REMOVED_USER_ID", "bob"), "ann", g1) << QStringList() << QStringList();
    QTest::newRow("join of the user") << notice(GroupJoin, record(Me, "ADDED_BY", "boss"), "boss", g1)
                                      << QStringList{pairOf.arg(GroupJoin).arg("boss")}
                                      << QStringList{request("GroupDataAdd", g1)};
    QTest::newRow("join of another") << notice(GroupJoin, record("ann", "ADDED_BY", "boss"), "boss", g1)
                                     << QStringList{pairOf.arg(GroupJoin).arg("boss")} << membersAndData;
    QTest::newRow("join by link of the user") << notice(GroupJoinByLink, record(Me), Me, g1)
                                              << QStringList{pairOf.arg(GroupJoinByLink).arg(Me), "updated g1", "rooms g1"}
                                              << QStringList();
    QTest::newRow("join by link of another") << notice(GroupJoinByLink, record("ann"), "ann", g1)
                                             << QStringList{pairOf.arg(GroupJoinByLink).arg("ann")} << membersAndData;
    QTest::newRow("role of another changed") << notice(GroupChangeRole, record("boss", "CHANGE_USER_ID", "ann"), "boss", g1)
                                             << QStringList{pairOf.arg(GroupChangeRole).arg("boss")}
                                             << QStringList{request("GroupMembersInfo", g1)};
    QTest::newRow("role of the user changed") << notice(GroupChangeRole, record("ann", "CHANGE_USER_ID", Me), "boss", g1)
                                              << QStringList{pairOf.arg(GroupChangeRole).arg("boss")} << membersAndData;
    QTest::newRow("role change by a plain member")
        << notice(GroupChangeRole, record("ann", "CHANGE_USER_ID", Me), "ann", g1) << QStringList() << QStringList();
    QTest::newRow("data changed") << notice(GroupChangeMetadata, record("boss"), "boss", g1)
                                  << QStringList{pairOf.arg(GroupChangeMetadata).arg("boss"), "answer CMD_GroupDataUpdate g1"}
                                  << QStringList{request("GroupData", g1)};
    QTest::newRow("group created") << notice(GroupCreated, record("boss"), "boss", g1)
                                   << QStringList{pairOf.arg(GroupCreated).arg("boss")} << QStringList();
}

// Each group notice starts exactly its procedures and changes exactly its group; the
// room's notices are kept in the group's history. A notice acts only in the room it is
// about, a leave naming the user only when the user sent it, and removals and role
// changes only from an owner or administrator ("boss" administers g1, "ann" is a member).
void tst_GroupManager::controlMessageReactions()
{
    QFETCH(Message, message);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, requests);
    seedStore(QStringLiteral("g1,g2"), {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"))},
              memberTable(QStringLiteral("g1"), {{QStringLiteral("boss"), MemberRole::Admin},
                                                 {QStringLiteral("ann"), MemberRole::Member},
                                                 {QStringLiteral("bob"), MemberRole::Member}}));
    Road road;
    road.load();
    road.manager.processControlMessage(message);
    QCOMPARE(road.lines, lines);
    QCOMPARE(road.requests.take(), requests);
    // The same notice again is not shown twice but acts again.
    road.forget();
    road.manager.processControlMessage(message);
    QVERIFY(!road.lines.filter(QStringLiteral("pair ")).size());
}

void tst_GroupManager::creatingAGroupBuildsItsIdAndMembers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("created");
    QTest::newRow("created") << int(ApiResultCode::Success) << true;
    QTest::newRow("refused") << 500 << false;
}

// The creator is the first member, as an administrator; the new group's id names the
// creator and the time. The server's word that it was created answers the request and
// brings the group in (and the creator into its room).
void tst_GroupManager::creatingAGroupBuildsItsIdAndMembers()
{
    QFETCH(int, code);
    QFETCH(bool, created);
    Road road;
    road.load();
    road.manager.createGroup(QString(), QString(), QString(), QString(), {QStringLiteral("ann")});
    QVERIFY(road.requests.take().isEmpty());

    road.manager.createGroup(QStringLiteral("Team"), QStringLiteral("about"), QString(), QString(),
                             {QStringLiteral("ann"), QStringLiteral("bob")});
    const QStringList sent = road.requests.take();
    QCOMPARE(sent.size(), 1);
    const QRegularExpression shape(
        QStringLiteral("^GroupCreate Description=\"about\" GroupAvatarThumbnailURL=\"\" GroupAvatarURL=\"\" "
                       "GroupJID=\"(pri_me_\\d+)\" GroupName=\"Team\" Members=\\[\\{\"Role\":\"ADMIN\",\"Username\":\"me\"\\},"
                       "\\{\"Role\":\"MEMBER\",\"Username\":\"ann\"\\},\\{\"Role\":\"MEMBER\",\"Username\":\"bob\"\\}\\]$"));
    const QRegularExpressionMatch match = shape.match(sent.first());
    QVERIFY2(match.hasMatch(), qPrintable(sent.first()));
    const QString jid = match.captured(1);

    road.manager.result(ApiProcedure::GroupCreate, code);
    road.manager.result(ApiProcedure::GroupCreate, ApiResultCode::Success);
    QCOMPARE(road.lines, created ? (QStringList{"room " + jid, "created " + jid}) : QStringList());
    QCOMPARE(road.requests.take(), created ? QStringList{request("GroupDataAdd", jid)} : QStringList());
    if (!created)
        return;
    GroupInfo record = groupRecord(jid);
    road.answer(ApiProcedure::GroupDataAdd, ApiResultCode::Success, record.toJson());
    QCOMPARE(road.lines.mid(2), QStringList{"added+select " + jid});
}

// Membership requests are answered by their own results, in the order asked: success only
// when the server says so. Two edits in flight each answer with their own group.
void tst_GroupManager::membershipAnswersFollowTheirResults()
{
    seedStore(QStringLiteral("g1,g2"), {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"))});
    Road road;
    road.load();
    road.manager.addMembers(QStringLiteral("g1"), {QStringLiteral("ann")});
    road.manager.addAdmins(QStringLiteral("g1"), {QStringLiteral("bob")});
    road.manager.changeMemberRole(QStringLiteral("g1"), QStringLiteral("ann"), MemberRole::Admin);
    road.manager.removeMember(QStringLiteral("g1"), QStringLiteral("bob"));
    QCOMPARE(road.requests.take(),
             (QStringList{"GroupAddMember GroupJID=\"g1\" Members=[{\"Role\":\"MEMBER\",\"Username\":\"ann\"}]",
                          "GroupAddMember GroupJID=\"g1\" Members=[{\"Role\":\"ADMIN\",\"Username\":\"bob\"}]",
                          "GroupChangeRole GroupJID=\"g1\" MemberNewRole=\"ADMIN\" MemberUsername=\"ann\"",
                          "GroupRemoveMember GroupJID=\"g1\" MemberUsername=\"bob\""}));
    QVERIFY(road.lines.isEmpty());
    road.manager.result(ApiProcedure::GroupAddMember, 500);
    road.manager.result(ApiProcedure::GroupAddMember, ApiResultCode::Success);
    road.manager.result(ApiProcedure::GroupChangeRole, 403);
    road.manager.result(ApiProcedure::GroupRemoveMember, ApiResultCode::Success);
    road.manager.result(ApiProcedure::GroupRemoveMember, ApiResultCode::Success);
    // The accepted removal shows at once: the group's page asks again and the chat gets
    // its notice, before the answer.
    QStringList lines = road.lines;
    for (QString &line : lines)
        line = line.startsWith(QLatin1String("pair ")) ? QStringLiteral("pair") : line;
    QCOMPARE(lines, (QStringList{"answer CMD_GroupAddMember false", "answer CMD_GroupAddMember true",
                                 "answer CMD_GroupChangeRole false", "answer CMD_GroupDataUpdate g1", "pair",
                                 "answer CMD_GroupRemoveMember true"}));

    road.forget();
    GroupInfo first = groupRecord(QStringLiteral("g1"));
    first.setGroupName(QStringLiteral("first"));
    GroupInfo second = groupRecord(QStringLiteral("g2"));
    second.setGroupName(QStringLiteral("second"));
    road.manager.editGroup(first);
    road.manager.editGroup(second);
    road.requests.take();
    road.manager.result(ApiProcedure::GroupChangeData, 500);
    road.manager.result(ApiProcedure::GroupChangeData, ApiResultCode::Success);
    road.manager.result(ApiProcedure::GroupChangeData, ApiResultCode::Success);
    QCOMPARE(road.lines, (QStringList{"answer CMD_GroupEdit g1 500", "answer CMD_GroupEdit g2 200", "updated g2",
                                      "send 24 g2 me"}));
    QCOMPARE(road.requests.take(), QStringList{request("GroupData", QStringLiteral("g2"))});
    GroupInfo stored;
    QVERIFY(road.manager.findGroupInfo(QStringLiteral("g1"), &stored));
    QCOMPARE(stored.groupName(), QStringLiteral("name of g1"));
    QVERIFY(road.manager.findGroupInfo(QStringLiteral("g2"), &stored));
    QCOMPARE(stored.groupName(), QStringLiteral("second"));
}

// Opening a profile shows the stored record at once and the server's when it comes; a
// lookup or a join of a group in the table selects it (a removed one only for the lookup:
// joining it again goes by its link); a confirmed join by link brings the user into the
// room, tells the group and selects it.
void tst_GroupManager::profileLookupAndJoinSelectOrAsk()
{
    seedStore(QStringLiteral("g1,g2"), {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"), true)});
    Road road;
    road.load();
    road.manager.processCommand(CMD_GroupOpenProfile, QStringLiteral("g1"));
    road.answer(ApiProcedure::GroupOpenProfile, ApiResultCode::Success, groupRecord(QStringLiteral("g1")).toJson());
    QCOMPARE(road.lines, (QStringList{"profile g1", "profile g1"}));
    QCOMPARE(road.requests.take(), QStringList{request("GroupOpenProfile", QStringLiteral("g1"))});

    const auto lookupOf = [](const QString &jid) {
        LookupResult result;
        result.setType(LookupResult::GroupJoinLink);
        result.setMetaData({{QStringLiteral("JID"), jid}, {QStringLiteral("Name"), QStringLiteral("n")},
                            {QStringLiteral("Description"), QString()}, {QStringLiteral("AvatarURL"), QString()},
                            {QStringLiteral("MembersCount"), QStringLiteral("3")},
                            {QStringLiteral("JoinToken"), QStringLiteral("t-") + jid}});
        return result;
    };
    road.forget();
    road.manager.processGroupLookup(lookupOf(QStringLiteral("g2")));
    road.manager.processGroupLookup(lookupOf(QStringLiteral("g9")));
    QCOMPARE(road.lines, (QStringList{"select g2", "answer CMD_GroupLookupResult "}));
    QCOMPARE(road.answers.last().second.value<GroupLookup>().joinToken(), QStringLiteral("t-g9"));

    road.forget();
    GroupLookup known;
    QVERIFY(known.fromJson(lookupOf(QStringLiteral("g1")).metaData()));
    GroupLookup removed;
    QVERIFY(removed.fromJson(lookupOf(QStringLiteral("g2")).metaData()));
    road.manager.joinGroup(known);
    road.manager.joinGroup(removed);
    QCOMPARE(road.lines, QStringList{"select g1"});
    QCOMPARE(road.requests.take(), QStringList{"GroupJoinByLink GroupJID=\"g2\" JoinToken=\"t-g2\""});

    road.forget();
    road.answer(ApiProcedure::GroupJoinByLink, ApiResultCode::Success);
    QCOMPARE(road.lines, (QStringList{"room g2", "updated g2", "rooms g2", "send 22 g2 me", "select g2"}));
    QCOMPARE(road.requests.take(), QStringList{request("GroupDataAdd", QStringLiteral("g2"))});
}

// An invitation brings the group in once the server's record arrives: announced, counted
// unread and in its room.
void tst_GroupManager::invitationBringsTheGroupIn()
{
    Road road;
    road.load();
    road.manager.processControlMessage(
        notice(MessageMinorType::GroupInvitation,
               {{QStringLiteral("JID"), QStringLiteral("g5")}, {QStringLiteral("SECONDARY_USER_ID"), Me},
                {QStringLiteral("USER_ROLE"), QStringLiteral("MEMBER")}},
               QStringLiteral("boss"), QStringLiteral("boss")));
    QVERIFY(road.lines.isEmpty());
    QCOMPARE(road.requests.take(), QStringList{request("GroupDataAdd", QStringLiteral("g5"))});
    road.answer(ApiProcedure::GroupDataAdd, ApiResultCode::Success, groupRecord(QStringLiteral("g5")).toJson());
    QCOMPARE(road.lines.mid(0, 3), (QStringList{"added g5", "room g5", "unread1 g5"}));
    QCOMPARE(road.manager.readPrivateGroups(), QStringList{QStringLiteral("g5")});
    QCOMPARE(road.requests.take(), QStringList{archiveRequest(QStringLiteral("g5"))});
}

void tst_GroupManager::membershipClaimsWaitForTheServer_data()
{
    QTest::addColumn<int>("minorType");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("serverRole");
    QTest::addColumn<QStringList>("lines");

    using namespace MessageMinorType;
    QTest::newRow("invitation the server denies") << int(GroupInvitation) << "SECONDARY_USER_ID"
                                                 << int(MemberRole::None) << QStringList();
    QTest::newRow("join the server denies") << int(GroupJoin) << "SECONDARY_USER_ID" << int(MemberRole::None)
                                            << QStringList();
    QTest::newRow("join by link of the user sent by another") << int(GroupJoinByLink) << "SECONDARY_USER_ID"
                                                              << int(MemberRole::None) << QStringList();
    QTest::newRow("removal the server denies") << int(GroupRemove) << "REMOVED_USER_ID" << int(MemberRole::Member)
                                               << QStringList{"updated g2"};
    QTest::newRow("removal the server confirms") << int(GroupRemove) << "REMOVED_USER_ID" << int(MemberRole::None)
                                                 << QStringList{"updated g2", "updated g2 removed", "leave room g2"};
}

// What a plain member (or anybody, for an invitation) says of the user's membership of a
// removed group g2 is only asked of the server: its record, not the notice, decides
// whether the group comes back, with its room, or goes.
void tst_GroupManager::membershipClaimsWaitForTheServer()
{
    QFETCH(int, minorType);
    QFETCH(QString, named);
    QFETCH(int, serverRole);
    QFETCH(QStringList, lines);
    const bool removal = minorType == MessageMinorType::GroupRemove;
    seedStore(QStringLiteral("g2"), {groupRecord(QStringLiteral("g2"), !removal)},
              memberTable(QStringLiteral("g2"), {{QStringLiteral("ann"), MemberRole::Member}}));
    Road road;
    road.load();
    QJsonObject record{{QStringLiteral("JID"), QStringLiteral("g2")},
                       {QStringLiteral("SECONDARY_USER_ID"), QStringLiteral("ann")}};
    record.insert(named, Me);
    road.manager.processControlMessage(notice(minorType, record, QStringLiteral("ann"), QStringLiteral("g2")));
    QVERIFY(road.lines.filter(QStringLiteral("room")).isEmpty());
    QVERIFY(road.lines.filter(QStringLiteral("removed")).isEmpty());
    const QString asked = removal ? QStringLiteral("GroupData") : QStringLiteral("GroupDataAdd");
    QCOMPARE(road.requests.take(), QStringList{request(asked.toLatin1().constData(), QStringLiteral("g2"))});

    road.forget();
    GroupInfo answer = groupRecord(QStringLiteral("g2"));
    answer.setMyRole(static_cast<MemberRole::Type>(serverRole));
    road.answer(removal ? ApiProcedure::GroupData : ApiProcedure::GroupDataAdd, ApiResultCode::Success,
                answer.toJson());
    QCOMPARE(road.lines, lines);
}

// A member's deletion notice deletes that member's own messages only, and the interface
// hears only of those.
void tst_GroupManager::deletionAnswersOnlyWhatItDeleted()
{
    seedStore(QStringLiteral("g1"), {groupRecord(QStringLiteral("g1"))});
    Road road;
    road.load();
    QVERIFY(road.manager.processMessagePair(groupText(QStringLiteral("m1"), 100), false, false));
    QVERIFY(road.manager.processMessagePair(groupText(QStringLiteral("m2"), 200, QStringLiteral("g1"), QStringLiteral("ann")),
                                            false, false));
    MessageDeletedMessage deleted;
    deleted.setConversationId(QStringLiteral("g1"));
    deleted.setConversationType(ConversationType::Group);
    deleted.setMessageIds({QStringLiteral("m1"), QStringLiteral("m2")});
    road.manager.processControlMessage(
        notice(MessageMinorType::MessageDeleted, deleted.toJson(), QStringLiteral("bob"), QStringLiteral("g1")));
    QCOMPARE(road.answers.size(), 1);
    QCOMPARE(road.answers.first().first, int(CMD_DeleteMessage));
    QCOMPARE(MessageDeletedMessage(road.answers.first().second.value<Message>()).messageIds(),
             QSet<QString>{QStringLiteral("m1")});
    DraftMessage draft;
    draft.setConversationId(QStringLiteral("g1"));
    draft.setDraftReplyMessageId(QStringLiteral("m2"));
    Message kept;
    QVERIFY(road.manager.setDraftMessage(draft, &kept));
    QCOMPARE(kept.condition(), int(MessageCondition::Normal));
    draft.setDraftReplyMessageId(QStringLiteral("m1"));
    QVERIFY(road.manager.setDraftMessage(draft, &kept));
    QCOMPARE(kept.condition(), int(MessageCondition::Deleted));
}

// The server-ordered reset removes every group and the store's folder without leaving
// rooms, and forgets what was pending: an edit asked before it is answered by nobody, and
// a group that comes back gets its first page from its store again.
void tst_GroupManager::resetEmptiesTheStoreAndThePending()
{
    seedStore(QStringLiteral("g1,g2"), {groupRecord(QStringLiteral("g1")), groupRecord(QStringLiteral("g2"))});
    Road road;
    road.load();
    const MessageRequest newest(QStringLiteral("g1"), QString(), 20, MessageMajorType::GroupChat);
    road.manager.requestMessages(newest);
    road.manager.editGroup(groupRecord(QStringLiteral("g1")));
    road.forget();
    QSignalSpy finished(&road.manager, &AbstractManager::knockFinished);
    road.manager.knockStart();
    QCOMPARE(finished.count(), 1);
    QStringList lines = road.lines;
    lines.sort();
    QCOMPARE(lines, (QStringList{"removed g1", "removed g2"}));
    QVERIFY(road.manager.conversationGroupInfos().isEmpty());
    QVERIFY(!QDir(DataBase::databasePath(kStoreName, true)).exists());

    road.forget();
    road.manager.result(ApiProcedure::GroupChangeData, ApiResultCode::Success);
    road.answer(ApiProcedure::GroupArchive, 500);
    QVERIFY(road.lines.isEmpty());
    road.manager.apiGroupDataToAddReceived(groupRecord(QStringLiteral("g1")));
    QVERIFY(road.manager.processMessagePair(groupText(QStringLiteral("m1"), 100), false, false));
    road.manager.requestMessages(newest);
    QCOMPARE(road.pages().size(), 1);
    QCOMPARE(ids(road.pages().at(0).messages()), QStringList{QStringLiteral("m1")});
    QCOMPARE(road.manager.readPrivateGroups(), QStringList{QStringLiteral("g1")});
}

// The notice of a removal the user made names the member as the list had them ("Dara"),
// not by their user id: the member is gone from the list once the notice is drawn.
void tst_GroupManager::ownRemovalNoticeNamesTheMember()
{
    StoreSeeds::seedGroup(groupRecord(QStringLiteral("g1")),
                          {{Me, MemberRole::Admin}, {QStringLiteral("bob"), MemberRole::Member}},
                          {{QStringLiteral("bob"), QStringLiteral("Dara (demo)")}});
    Road road;
    road.load();
    road.forget();
    road.manager.removeMember(QStringLiteral("g1"), QStringLiteral("bob"));
    road.manager.result(ApiProcedure::GroupRemoveMember, ApiResultCode::Success);
    Message notice;
    for (const auto &answer : qAsConst(road.answers)) {
        if (answer.first == CMD_MessagePairAdded)
            notice = answer.second.value<MessagePair>().message();
    }
    QCOMPARE(notice.minorType(), int(MessageMinorType::GroupRemove));
    const QJsonObject names = notice.jsonObject().value(MessageKeys::kLocalMemberNames).toObject();
    QCOMPARE(names.value(QStringLiteral("bob")).toString(), QStringLiteral("Dara (demo)"));
}

void tst_GroupManager::removalOfTheUserLeavesOneMemberFewer_data()
{
    QTest::addColumn<QString>("remover");
    QTest::addColumn<int>("membersLeft");
    QTest::addColumn<bool>("removed");
    QTest::newRow("by the administrator") << QStringLiteral("boss") << 2 << true;
    QTest::newRow("claimed by a plain member") << QStringLiteral("ann") << 3 << false;
}

// Removed from a group, the user can no longer ask for its members: the group the user
// keeps counts one member fewer at once (its page and chat header say so), the user out of
// its member list. A plain member's word changes neither.
void tst_GroupManager::removalOfTheUserLeavesOneMemberFewer()
{
    QFETCH(QString, remover);
    QFETCH(int, membersLeft);
    QFETCH(bool, removed);
    GroupInfo record = groupRecord(QStringLiteral("g1"));
    record.setMembersCount(3);
    StoreSeeds::seedGroup(record, {{QStringLiteral("boss"), MemberRole::Admin},
                                   {QStringLiteral("ann"), MemberRole::Member},
                                   {Me, MemberRole::Member}});
    Road road;
    road.load();
    const QJsonObject fields{{QStringLiteral("JID"), QStringLiteral("g1")},
                             {QStringLiteral("SECONDARY_USER_ID"), remover},
                             {QStringLiteral("REMOVED_USER_ID"), Me}};
    road.manager.processControlMessage(notice(MessageMinorType::GroupRemove, fields, remover, QStringLiteral("g1")));
    const GroupInfo kept = road.manager.conversationGroupInfos().value(QStringLiteral("g1"));
    QCOMPARE(kept.removed(), removed);
    QCOMPARE(kept.membersCount(), membersLeft);
}

QTEST_GUILESS_MAIN(tst_GroupManager)
#include "tst_groupmanager.moc"
