/*
 * Drives the group operations through a GroupRig using short text scripts and compares the
 * recorded requests and announcements with expected lines. The request tests show that each
 * operation has its own queue: one item is in flight, repeats are dropped, and an outcome of the
 * matching procedure releases the next. The answer tests place a request first and then deliver an
 * outcome and a body, because a reply is heard only while its request is pending. The freshness
 * test moves the shared server clock instead of sleeping and puts it back afterwards.
 */
#include "GroupRig.h"

#include "runtime/ServerTime.h"

#include <QtTest>

namespace {

// Takes the object by value, so the caller's reply stays whole and only the returned copy lacks
// the key.
QJsonObject without(QJsonObject json, const QString &key)
{
    json.remove(key);
    return json;
}

using Lines = QStringList;

} // namespace

// The _data slots hold scripts and expected lines; the slots of the same name replay them on a new
// rig per row, so no queue state survives from one row to the next.
class tst_GroupHandlers : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void answers_data();
    void answers();
    void openProfileFreshness_data();
    void openProfileFreshness();
};

// What each operation sends, and in which order queued items follow each other.
void tst_GroupHandlers::requests_data()
{
    // A script is a list of steps separated by semicolons, each a verb with its arguments. A "-"
    // stands for an empty argument, and "ok" or "fail" ends the request in flight for the named
    // procedure.
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("sent");

    QTest::newRow("data by group JID") << "data g1" << Lines{R"(GroupData GroupJID="g1")"};
    QTest::newRow("data to add") << "add g1" << Lines{R"(GroupDataAdd GroupJID="g1")"};
    QTest::newRow("members info, one request for the whole list")
        << "members g1" << Lines{R"(GroupMembersInfo GroupJID="g1")"};
    QTest::newRow("open profile") << "profile g1" << Lines{R"(GroupOpenProfile GroupJID="g1")"};
    QTest::newRow("leave") << "leave g1" << Lines{R"(GroupLeave GroupJID="g1")"};
    // The caller's 50 does not reach the request, which carries 20.
    QTest::newRow("archive asks the group page size whatever the count")
        << "archive g1 m7 50" << Lines{R"(GroupArchive Count="20" GroupId="g1" MessageId="m7")"};
    QTest::newRow("archive of the newest page") << "archive g1 - 20"
                                                << Lines{R"(GroupArchive Count="20" GroupId="g1" MessageId="")"};
    QTest::newRow("join by link sends JID and token")
        << "join g1 t1" << Lines{R"(GroupJoinByLink GroupJID="g1" JoinToken="t1")"};
    // The last step has both ids, so there it is the count of 0 that stops the request.
    QTest::newRow("empty ids send nothing")
        << "data -; add -; members -; profile -; leave -; join - t1; archive - m1 20; archive g1 m1 0"
        << Lines{};

    // The first g1 goes out, its repeat is dropped, g2 waits and its repeat is dropped too. The
    // first ok sends g2, the second finishes it, and the third meets an empty queue without
    // effect.
    QTest::newRow("same id in flight sends once, another waits for the reply")
        << "data g1; data g1; data g2; data g2; ok GroupData; ok GroupData; ok GroupData"
        << Lines{R"(GroupData GroupJID="g1")", R"(GroupData GroupJID="g2")"};
    // The first failure discards g1 and sends g2; the second leaves nothing to send. A retry would
    // show up as a third line.
    QTest::newRow("a failure starts the next id and is not retried")
        << "leave g1; leave g2; fail GroupLeave; fail GroupLeave"
        << Lines{R"(GroupLeave GroupJID="g1")", R"(GroupLeave GroupJID="g2")"};
    // None of the three outcomes belongs to GroupMembersInfo, so g1 stays in flight and g2 keeps
    // waiting.
    QTest::newRow("other procedures' outcomes leave the queue alone")
        << "members g1; members g2; ok GroupData; fail GroupLeave; ok GroupDataAdd"
        << Lines{R"(GroupMembersInfo GroupJID="g1")"};
    // All three requests leave without any reply in between, although they share one id. A common
    // queue would have sent just the first.
    QTest::newRow("the children queue apart")
        << "data g1; add g1; members g1"
        << Lines{R"(GroupData GroupJID="g1")", R"(GroupDataAdd GroupJID="g1")", R"(GroupMembersInfo GroupJID="g1")"};
    // The pair of JID and token identifies a lookup. Repeats of t1 and t2 are dropped, t2 waits
    // behind t1, and the first ok sends it.
    QTest::newRow("join: same JID with another token is queued, the same lookup dropped")
        << "join g1 t1; join g1 t1; join g1 t2; join g1 t2; ok GroupJoinByLink; ok GroupJoinByLink"
        << Lines{R"(GroupJoinByLink GroupJID="g1" JoinToken="t1")", R"(GroupJoinByLink GroupJID="g1" JoinToken="t2")"};
    // nameB does not make a new lookup. If the whole item were compared, the ok would release a
    // second request.
    QTest::newRow("join: JID and token in flight decide, other fields do not")
        << "join g1 t1 nameA; join g1 t1 nameB; ok GroupJoinByLink" << Lines{R"(GroupJoinByLink GroupJID="g1" JoinToken="t1")"};
    QTest::newRow("join: a failure sends the next lookup")
        << "join g1 t1; join g2 t2; fail GroupJoinByLink"
        << Lines{R"(GroupJoinByLink GroupJID="g1" JoinToken="t1")", R"(GroupJoinByLink GroupJID="g2" JoinToken="t2")"};
}

void tst_GroupHandlers::requests()
{
    QFETCH(QString, script);
    QFETCH(Lines, sent);
    GroupRig rig;

    rig.play(script);

    QCOMPARE(rig.requests.lines, sent);
}

// What the group manager hears for each kind of answer.
void tst_GroupHandlers::answers_data()
{
    QTest::addColumn<QString>("ask");
    // These numbers are cast to ApiProcedure::Type in answers(), so they must stay in step with
    // that enumeration.
    QTest::addColumn<int>("procedure");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<Lines>("heard");

    const QString g = QStringLiteral("g1");
    QTest::newRow("group data") << "data g1" << 63 << 200 << groupReply(g) << Lines{"data g1"};
    // A successful outcome is not enough: a body without GroupName is not announced at all.
    QTest::newRow("group data without a required key")
        << "data g1" << 63 << 200 << without(groupReply(g), "GroupName") << Lines{};
    QTest::newRow("group data failure") << "data g1" << 63 << 500 << QJsonObject() << Lines{};
    QTest::newRow("group data to add") << "add g1" << 64 << 200 << groupReply(g) << Lines{"add g1"};
    QTest::newRow("open profile") << "profile g1" << 84 << 200 << groupReply(g)
                                  << Lines{"profile g1"};
    QTest::newRow("open profile failure") << "profile g1" << 84 << 500 << QJsonObject() << Lines{};
    // The later u1 entry turns ADMIN into MEMBER. The object holding just a user name and the bare
    // 7 are skipped without spoiling the rest of the list.
    QTest::newRow("members: a user name twice keeps the later entry, unreadable skipped")
        << "members g1" << 60 << 200
        << membersReply(QJsonArray{member("u1", MemberRole::Admin), member("u2", MemberRole::Member),
                                   QJsonObject{{"Username", "u3"}}, 7,
                                   member("u1", MemberRole::Member)})
        << Lines{"members g1 [u1:MEMBER,u2:MEMBER]"};
    // An empty array is announced, unlike the next two rows, where the lack of an array means no
    // announcement.
    QTest::newRow("members: an empty list is still an answer")
        << "members g1" << 60 << 200 << membersReply(QJsonArray{}) << Lines{"members g1 []"};
    QTest::newRow("members: an object in place of the list answers nothing")
        << "members g1" << 60 << 200 << membersReply(member("u1", MemberRole::Admin)) << Lines{};
    QTest::newRow("members: no list answers nothing")
        << "members g1" << 60 << 200 << QJsonObject() << Lines{};
    QTest::newRow("leave") << "leave g1" << 58 << 200 << QJsonObject() << Lines{"left g1"};
    QTest::newRow("leave failure") << "leave g1" << 58 << 500 << QJsonObject() << Lines{};
    QTest::newRow("join by link") << "join g1 t1" << 67 << 200 << QJsonObject()
                                  << Lines{"joined g1"};
    QTest::newRow("join by link failure") << "join g1 t1" << 67 << 100 << QJsonObject() << Lines{};
    // Messages come out with the higher time first, m3 at 300 before m1 at 100, while d2, marked
    // with "!", goes to the deleted ids. The announcement repeats the caller's count of 50, not
    // the 20 that was requested.
    QTest::newRow("archive page")
        << "archive g1 - 50" << 65 << 200
        << ArchiveFixtures::page(ApiKeys::GroupId, g, "1", "m1:100,d2:90!,m3:300")
        << Lines{"archive page g1 - 50 [m3 m1] del [d2] more"};
    // The outcome is 200, but the page names g2 while g1 was asked for. The failure carries the
    // arguments of the call, so the caller can tell which one ended.
    QTest::newRow("archive of another group fails the call")
        << "archive g1 - 50" << 65 << 200 << ArchiveFixtures::page(ApiKeys::GroupId, "g2", "None", "m1:100")
        << Lines{"archive failed g1 - 50"};
    QTest::newRow("archive failure names the call")
        << "archive g1 m7 50" << 65 << 500 << QJsonObject() << Lines{"archive failed g1 m7 50"};
    // The empty ask leaves nothing in flight, so even a complete reply is ignored.
    QTest::newRow("a reply while idle answers nothing") << "" << 63 << 200 << groupReply(g)
                                                        << Lines{};
}

void tst_GroupHandlers::answers()
{
    QFETCH(QString, ask);
    QFETCH(int, procedure);
    QFETCH(int, outcome);
    QFETCH(QJsonObject, reply);
    QFETCH(Lines, heard);
    GroupRig rig;
    if (!ask.isEmpty())
        rig.ask(ask);

    // The reply has to go to the same rig that asked, since the pending request lives there.
    rig.answer(ApiProcedure::Type(procedure), outcome, reply);

    QCOMPARE(rig.heard, heard);
}

// A profile is shown only while the ask is fresh: 2000 ms from the last ask.
void tst_GroupHandlers::openProfileFreshness_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("heard");

    QTest::newRow("prompt reply is shown") << "ask; wait 100; reply" << Lines{"profile g1"};
    QTest::newRow("late reply is dropped") << "ask; wait 2500; reply" << Lines{};
    // The asks fall at 0 and 1500 ms and the reply at 3000 ms. That is 1500 ms after the last ask
    // and inside the window, but 3000 ms after the first.
    QTest::newRow("asking again renews the window")
        << "ask; wait 1500; ask; wait 1500; reply" << Lines{"profile g1"};
}

void tst_GroupHandlers::openProfileFreshness()
{
    QFETCH(QString, script);
    QFETCH(Lines, heard);
    // The offset is shared by the whole process, so it is saved before the script shifts it;
    // otherwise the next row would start with a moved clock.
    const qint64 savedOffset = ServerTime::offset();
    GroupRig rig;

    for (const QString &raw : script.split(';')) {
        const QString step = raw.trimmed();
        // Any step other than "ask" or "reply" is taken as a wait: "wait 2500" adds 2500 to the
        // clock offset, so no real time passes.
        if (step == "ask")
            rig.ask("profile g1");
        else if (step == "reply")
            rig.answer(ApiProcedure::GroupOpenProfile, 200, groupReply("g1"));
        else
            ServerTime::setOffset(ServerTime::offset() + step.section(' ', 1).toLongLong());
    }
    // Restored before the comparisons, because a failed QCOMPARE returns from the function at
    // once.
    ServerTime::setOffset(savedOffset);

    QCOMPARE(rig.heard, heard);
    // One request is expected even where the script asks twice: the repeat is dropped while the
    // first is in flight, yet it still renews the window.
    QCOMPARE(rig.requests.lines, Lines{R"(GroupOpenProfile GroupJID="g1")"});
}

QTEST_GUILESS_MAIN(tst_GroupHandlers)
#include "tst_grouphandlers.moc"
