/*
 * Runs the bot request handlers through short scripted conversations and checks both sides of
 * each: the requests that went out and the answers that came back. A data row holds a script of
 * steps separated by semicolons and two expected lists; the test plays the script on a fresh
 * BotRig and compares the lists the rig collected. Replies and failures are steps of the script
 * too, so each row fixes the order in which they arrive. The bot domain is shared static state,
 * set before the first row and cleared after the last.
 */
#include "BotRig.h"

#include "model/message/BotAddress.h"

#include <QtTest>

namespace {

using Lines = QStringList;

} // namespace

class tst_BotHandlers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void conversation_data();
    void conversation();
};

void tst_BotHandlers::initTestCase()
{
    // The forward rows expect bare bot ids to be completed with this domain, so it has to be in
    // place before any script is played.
    BotAddress::setBotDomain(TestBotDomain);
}

void tst_BotHandlers::cleanupTestCase()
{
    BotAddress::setBotDomain(QString());
}

// Each row plays a script and compares the requests sent and the answers heard.
void tst_BotHandlers::conversation_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Lines>("sent");
    QTest::addColumn<Lines>("heard");

    // The raw string leaves the quote after BotID= open; the character appended at the end closes
    // it behind the domain.
    const QString fwdB1 = QStringLiteral(R"(BotGetDataAsForwardDetail BotID="b1@)") + TestBotDomain + '"';
    const QString fwdB2 = QStringLiteral(R"(BotGetDataAsForwardDetail BotID="b2@)") + TestBotDomain + '"';

    QTest::newRow("bot data") << "data b1; ok BotGetData b1" << Lines{R"(BotGetData BotID="b1")"}
                              << Lines{"data b1"};
    // The second ask for b1 is swallowed while the first is in flight, but b2 goes out beside it.
    // After the failure the reply for b2 is still heard.
    QTest::newRow("bot data: one request per id at a time")
        << "data b1; data b1; data b2; fail BotGetData; ok BotGetData b2"
        << Lines{R"(BotGetData BotID="b1")", R"(BotGetData BotID="b2")"} << Lines{"data b2"};
    QTest::newRow("bot data: a reply without a bot answers nothing")
        << "data b1; ok BotGetData -" << Lines{R"(BotGetData BotID="b1")"} << Lines{};
    QTest::newRow("bot data to add") << "add b1; ok BotGetDataAndAdd b1" << Lines{R"(BotGetDataAndAdd BotID="b1")"}
                                     << Lines{"add b1"};
    QTest::newRow("archive keeps the count as a number")
        << "archive b1 m7 30" << Lines{R"(BotChatArchive Count=30 MessageId="m7" UserId="b1")"} << Lines{};
    QTest::newRow("archive of a chat that is not a bot's sends nothing")
        << "archive u1 m7 30 1; archive g1 m7 30 2" << Lines{} << Lines{};
    QTest::newRow("archive failure names the call")
        << "archive b1 m7 30; fail BotChatArchive" << Lines{R"(BotChatArchive Count=30 MessageId="m7" UserId="b1")"}
        << Lines{"archive failed b1 m7 30"};

    QTest::newRow("open profile: every ask sends, the keyboard is dropped")
        << "profile b1; profile b1; ok BotOpenProfile b1"
        << Lines{R"(BotOpenProfile BotID="b1")", R"(BotOpenProfile BotID="b1")"} << Lines{"command 108 b1 keyboard none"};
    QTest::newRow("open profile: failure and unreadable reply answer nothing")
        << "profile b1; fail BotOpenProfile; ok BotOpenProfile -" << Lines{R"(BotOpenProfile BotID="b1")"} << Lines{};

    QTest::newRow("forward: a bare bot id is completed with the bot domain")
        << "fwd c1/m1 b1" << Lines{fwdB1} << Lines{};
    QTest::newRow("forward: an id with a domain is sent as it stands")
        << "fwd c1/m1 b1@elsewhere.example" << Lines{R"(BotGetDataAsForwardDetail BotID="b1@elsewhere.example")"}
        << Lines{};
    QTest::newRow("forward: user, group and channel origins are ignored")
        << "fwd c1/m1 u1 1; fwd c1/m2 g1 2; fwd c1/m3 ch1 3; fwd c1/m4 x 0" << Lines{} << Lines{};
    QTest::newRow("forward: an incomplete detail is ignored") << "fwd c1/ b1" << Lines{} << Lines{};
    QTest::newRow("forward: one request answers two messages from one bot")
        << "fwd c1/m1 b1; fwd c2/m2 b1; ok BotGetDataAsForwardDetail b1; ok BotGetDataAsForwardDetail b1" << Lines{fwdB1}
        << Lines{"forward c1/m1 b1", "forward c2/m2 b1"};
    QTest::newRow("forward: the same detail asked twice is answered once")
        << "fwd c1/m1 b1; fwd c1/m1 b1; fwd c2/m2 b2; fwd c2/m2 b2; ok BotGetDataAsForwardDetail b1; ok BotGetDataAsForwardDetail b2"
        << Lines{fwdB1, fwdB2} << Lines{"forward c1/m1 b1", "forward c2/m2 b2"};
    QTest::newRow("forward: a waiting id of the bot with any domain is answered")
        << "fwd c1/m1 b1; fwd c2/m2 b2; fwd c3/m3 b1@elsewhere.example; ok BotGetDataAsForwardDetail b1; ok BotGetDataAsForwardDetail b2"
        << Lines{fwdB1, fwdB2}
        << Lines{"forward c1/m1 b1", "forward c3/m3 b1", "forward c2/m2 b2"};
    // Unlike a reply, a failure settles just the detail that was asked for: m1 is dropped, and m2
    // brings a second request for the same b1.
    QTest::newRow("forward: a failure sends the next, also for the same bot")
        << "fwd c1/m1 b1; fwd c2/m2 b1; fail BotGetDataAsForwardDetail; ok BotGetDataAsForwardDetail b1" << Lines{fwdB1, fwdB1}
        << Lines{"forward c2/m2 b1"};
    QTest::newRow("forward: an unreadable reply answers nothing and sends the next")
        << "fwd c1/m1 b1; fwd c2/m2 b2; ok BotGetDataAsForwardDetail -" << Lines{fwdB1, fwdB2} << Lines{};
    QTest::newRow("forward: a reply while none is in flight answers nothing")
        << "ok BotGetDataAsForwardDetail b1" << Lines{} << Lines{};
    QTest::newRow("forward outcomes do not reach the children")
        << "data b1; fail BotGetDataAsForwardDetail; ok BotGetDataAsForwardDetail b1" << Lines{R"(BotGetData BotID="b1")"} << Lines{};
}

void tst_BotHandlers::conversation()
{
    QFETCH(QString, script);
    QFETCH(Lines, sent);
    QFETCH(Lines, heard);
    BotRig rig;

    rig.play(script);

    QCOMPARE(rig.requests.lines, sent);
    QCOMPARE(rig.heard, heard);
}

QTEST_GUILESS_MAIN(tst_BotHandlers)
#include "tst_bothandlers.moc"
