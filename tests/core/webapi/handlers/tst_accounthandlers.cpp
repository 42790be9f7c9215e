/*
 * Plays short scripts against two handler rigs and compares, as text, the requests sent and the
 * answers heard. Each row gives a script and the two expected lists, and the slot sharing the data
 * function's name builds a fresh rig for it. Both lists are compared whole, so an extra, missing
 * or reordered line fails the row.
 */
#include "AccountRigs.h"

#include <QtTest>

namespace {

using Lines = QStringList;

} // namespace

class tst_AccountHandlers : public QObject
{
    Q_OBJECT

private slots:
    void sessions_data();
    void sessions();
    void openProfile_data();
    void openProfile();
};

void tst_AccountHandlers::sessions_data()
{
    // Column names and types must match the QFETCH calls in sessions(), which look them up at run
    // time.
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("sent");
    QTest::addColumn<Lines>("heard");

    QTest::newRow("sessions listed newest first")
        << "list; ok ActiveSessions s1@200,s2@300,s3@100" << Lines{"ActiveSessions"} << Lines{"CMD_ActiveSessions [s2 s1 s3]"};
    QTest::newRow("an empty list is still an answer") << "list; ok ActiveSessions " << Lines{"ActiveSessions"}
                                                      << Lines{"CMD_ActiveSessions []"};
    QTest::newRow("a reply without sessions answers nothing") << "list; ok ActiveSessions none"
                                                              << Lines{"ActiveSessions"} << Lines{};
    // The entry "5" keeps its place as "-", so the answer has as many entries as the reply. No
    // "list" step is needed for a reply to be answered.
    QTest::newRow("an entry that is not an object is listed empty, not skipped")
        << "ok ActiveSessions s1@200,5" << Lines{} << Lines{"CMD_ActiveSessions [s1 -]"};
    QTest::newRow("every ask sends: the list has no queue of its own")
        << "list; list; fail ActiveSessions; ok ActiveSessions s1@1" << Lines{"ActiveSessions", "ActiveSessions"} << Lines{"CMD_ActiveSessions [s1]"};
    QTest::newRow("a sessions-shaped reply of another procedure answers nothing")
        << "ok DeactivateSession s1@200" << Lines{} << Lines{};

    // The "ok" steps name no device, so each answer takes its id from the request in flight: first
    // d1, then d2.
    QTest::newRow("two devices ended one after the other, each answered once")
        << "end d1; end d2; ok DeactivateSession; ok DeactivateSession"
        << Lines{R"(DeactivateSession DeviceId="d1")", R"(DeactivateSession DeviceId="d2")"} << Lines{"CMD_DeactivateSession d1", "CMD_DeactivateSession d2"};
    // The second "ok" finds nothing in flight and adds no line.
    QTest::newRow("ending the device in flight again sends nothing more")
        << "end d1; end d1; ok DeactivateSession; ok DeactivateSession" << Lines{R"(DeactivateSession DeviceId="d1")"} << Lines{"CMD_DeactivateSession d1"};
    QTest::newRow("a failed end answers nothing and the next device is sent")
        << "end d1; end d2; fail DeactivateSession; ok DeactivateSession"
        << Lines{R"(DeactivateSession DeviceId="d1")", R"(DeactivateSession DeviceId="d2")"} << Lines{"CMD_DeactivateSession d2"};
    QTest::newRow("an empty device id sends nothing") << "end " << Lines{} << Lines{};
}

void tst_AccountHandlers::sessions()
{
    QFETCH(QString, script);
    QFETCH(Lines, sent);
    QFETCH(Lines, heard);
    GeneralRig rig;

    rig.play(script);

    // QCOMPARE leaves the function on a mismatch, so wrong requests hide any difference in the
    // answers.
    QCOMPARE(rig.requests.lines, sent);
    QCOMPARE(rig.heard, heard);
}

void tst_AccountHandlers::openProfile_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("sent");
    QTest::addColumn<Lines>("heard");

    const QString u1 = R"(UserOpenProfile ContactList=["u1"])";
    const QString u2 = R"(UserOpenProfile ContactList=["u2"])";
    // With the next row this fixes the limit as inclusive: an age of 5000 passes, 5001 does not.
    QTest::newRow("a reply after exactly 5000 ms is shown")
        << "ask u1; wait 5000; ok UserOpenProfile u1" << Lines{u1} << Lines{"profile u1"};
    QTest::newRow("a reply after 5001 ms is dropped") << "ask u1; wait 5001; ok UserOpenProfile u1"
                                                      << Lines{u1} << Lines{};
    // The age here is -1 ms, which a check for "more than 5000" alone would let through.
    QTest::newRow("a stamp in the future counts as expired, as in the timed queue")
        << "ask u1; wait -1; ok UserOpenProfile u1" << Lines{u1} << Lines{};
    // The reply comes 6000 ms after the first ask but 3000 after the second, so it shows only
    // because the stamp was renewed.
    QTest::newRow("asking again sends nothing but renews the window")
        << "ask u1; wait 3000; ask u1; wait 3000; ok UserOpenProfile u1" << Lines{u1} << Lines{"profile u1"};
    // u1 is answered at 4000 ms and u2 at 6000. That is 2000 after u1's reply let u2 go out, but
    // 6000 after its ask, so u2 is dropped.
    QTest::newRow("a waiting id is sent after the reply, its window counted from its ask")
        << "ask u1; ask u2; wait 4000; ok UserOpenProfile u1; wait 2000; ok UserOpenProfile u2" << Lines{u1, u2}
        << Lines{"profile u1"};
    QTest::newRow("a failure sends the next id") << "ask u1; ask u2; fail UserOpenProfile; ok UserOpenProfile u2"
                                                 << Lines{u1, u2} << Lines{"profile u2"};
    QTest::newRow("two contacts in a reply show nothing") << "ask u1; ok UserOpenProfile u1+u2" << Lines{u1}
                                                          << Lines{};
    // The second u1 request proves that an unusable reply still ends the one in flight; otherwise
    // the repeated ask would send nothing.
    QTest::newRow("no readable contact shows nothing") << "ask u1; ok UserOpenProfile 5; ask u1; ok UserOpenProfile -"
                                                       << Lines{u1, u1} << Lines{};
    // Readable contacts are counted, not entries: "5+u1" counts as one, "u1+u2" above as two.
    QTest::newRow("one readable contact beside junk is shown") << "ask u1; ok UserOpenProfile 5+u1"
                                                               << Lines{u1} << Lines{"profile u1"};
    QTest::newRow("an empty id sends nothing") << "ask -" << Lines{} << Lines{};
    QTest::newRow("a reply while idle shows nothing") << "ok UserOpenProfile u1" << Lines{} << Lines{};
}

void tst_AccountHandlers::openProfile()
{
    QFETCH(QString, script);
    QFETCH(Lines, sent);
    QFETCH(Lines, heard);
    ContactRig rig;

    rig.play(script);

    QCOMPARE(rig.requests.lines, sent);
    QCOMPARE(rig.heard, heard);
}

// The guiless main runs the slots under QCoreApplication, so no display is needed. The moc include
// follows because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_AccountHandlers)
#include "tst_accounthandlers.moc"
