#include "model/message/Message.h"
#include "support/ChatAccount.h"
#include "support/LogCapture.h"
#include "localstack/ProsodyRig.h"
#include "xmpp/KelvaniXMPPClient.h"
#include "xmpp/LastSeenExtension.h"

#include <QSignalSpy>
#include <QXmppPresence.h>
#include <QSslSocket>
#include <QXmppElement.h>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("last-seen-test-pw");
const QString kUser = QStringLiteral("alice");
// Subscribed both ways with the user; the stranger is not, and the server refuses to tell.
const QStringList kFriends{QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("dave")};
const QString kStranger = QStringLiteral("mallory");
const int kWaitMs = 15000;
const QString kQueryMark = QStringLiteral("jabber:iq:last");

bool waitFor(const std::function<bool()> &condition, int ms = kWaitMs)
{
    return QTest::qWaitFor(condition, ms);
}

// A client with the users its last-activity queries went to, in order, and its answers.
struct Account : ChatAccount {
    QSignalSpy answers{&client, &KelvaniXMPPClient::lastSeen};

    QStringList askedFor() const
    {
        static const QRegularExpression to(QStringLiteral("<iq [^>]*to=\"([^@\"]+)@"));
        QStringList users;
        for (const QString &stanza : sent) {
            if (stanza.contains(kQueryMark))
                users << to.match(stanza).captured(1);
        }
        return users;
    }
    LastSeenExtension *lastSeen() const { return client.lastSeenExtension(); }
    QStringList answeredIds() const
    {
        QStringList ids;
        for (const QList<QVariant> &answer : answers)
            ids << answer.first().toString();
        return ids;
    }
};

} // namespace

class tst_LastSeen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queriesLeaveOneAtATime();
    void unansweredQueryGivesWayAfterItsTimeOut();
    void answerIsReusedWithinItsWindow_data();
    void answerIsReusedWithinItsWindow();
    void requestsWhileSignedOutAreDropped();
    void answersFromAnotherUserAreRefused();
    void presencesTellWhoIsOnline();
    void aStrangersNewResourcesAreFollowedWithinABound();

private:
    bool connectAs(Account &account, const QString &user, const QString &device = QStringLiteral("device-a"));

    ProsodyRig rig;
};

void tst_LastSeen::initTestCase()
{
    QVERIFY2(rig.start(), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kUser, kPassword), qPrintable(rig.errorString()));
    QVERIFY2(rig.addAccount(kStranger, kPassword), qPrintable(rig.errorString()));
    for (const QString &user : kFriends) {
        QVERIFY2(rig.addAccount(user, kPassword), qPrintable(rig.errorString()));
        QVERIFY2(rig.addMutualSubscription(kUser, user), qPrintable(rig.errorString()));
    }
    qputenv("KELVANI_CHAT_SERVER_CERT", QFile::encodeName(rig.certificateDerPath()));
}

bool tst_LastSeen::connectAs(Account &account, const QString &user, const QString &device)
{
    return account.signIn(rig, user, kPassword, device);
}

// Queries go one at a time: the second user's leaves when the first one's answer is in, the
// third's after the second's; asking again for a user whose query is pending adds nothing,
// and its one answer answers both requests.
void tst_LastSeen::queriesLeaveOneAtATime()
{
    Account alice;
    QVERIFY(connectAs(alice, kUser));
    for (const QString &user : {kFriends.at(0), kFriends.at(1), kFriends.at(0), kFriends.at(2), kFriends.at(1)})
        alice.client.sendLastSeenRequest(user);
    QCOMPARE(alice.askedFor(), QStringList{kFriends.at(0)});
    QVERIFY(waitFor([&alice] { return alice.answers.count() == 3; }));
    QCOMPARE(alice.askedFor(), kFriends);
    QCOMPARE(alice.answeredIds(), kFriends);
    QVERIFY(alice.answers.first().at(1).toInt() >= 0);
}

// The server refuses to tell about a user who is not subscribed: the error is no answer,
// nothing is reported for that user, and the next query leaves when the time-out ends it.
void tst_LastSeen::unansweredQueryGivesWayAfterItsTimeOut()
{
    Account alice;
    QVERIFY(connectAs(alice, kUser));
    alice.lastSeen()->setTimeoutInterval(500);
    alice.client.sendLastSeenRequest(kStranger);
    alice.client.sendLastSeenRequest(kFriends.at(0));
    QVERIFY(alice.answers.wait(kWaitMs));
    QCOMPARE(alice.askedFor(), (QStringList{kStranger, kFriends.at(0)}));
    QCOMPARE(alice.answeredIds(), QStringList{kFriends.at(0)});
}

// An answer younger than 5000 ms answers a new request at once, its seconds grown by the
// whole seconds since; an older one is asked for again.
void tst_LastSeen::answerIsReusedWithinItsWindow_data()
{
    QTest::addColumn<qint64>("laterMs");
    QTest::addColumn<bool>("reused");
    QTest::newRow("3000 ms later: reused, 3 s older") << qint64(3000) << true;
    QTest::newRow("4999 ms later: reused") << qint64(4999) << true;
    QTest::newRow("5000 ms later: asked again") << qint64(5000) << false;
}

void tst_LastSeen::answerIsReusedWithinItsWindow()
{
    QFETCH(qint64, laterMs);
    QFETCH(bool, reused);
    Account alice;
    QVERIFY(connectAs(alice, kUser));
    qint64 now = 1000000;
    alice.lastSeen()->setClock([&now] { return now; });
    alice.client.sendLastSeenRequest(kFriends.at(1));
    QVERIFY(alice.answers.wait(kWaitMs));
    const int seconds = alice.answers.first().at(1).toInt();

    now += laterMs;
    alice.client.sendLastSeenRequest(kFriends.at(1));
    if (reused) {
        QCOMPARE(alice.answers.count(), 2);
        QCOMPARE(alice.answers.last().at(1).toInt(), seconds + int(laterMs / 1000));
        QCOMPARE(alice.askedFor().size(), 1);
    } else {
        QCOMPARE(alice.answers.count(), 1);
        QCOMPARE(alice.askedFor().size(), 2);
        QVERIFY(alice.answers.wait(kWaitMs));
    }
}

// Before the client is signed in a request is dropped, not kept for the connection.
void tst_LastSeen::requestsWhileSignedOutAreDropped()
{
    Account alice;
    alice.client.sendLastSeenRequest(kFriends.at(0));
    QVERIFY(connectAs(alice, kUser));
    // A request made now is answered; the earlier one was never sent.
    alice.client.sendLastSeenRequest(kFriends.at(2));
    QVERIFY(alice.answers.wait(kWaitMs));
    QCOMPARE(alice.askedFor(), QStringList{kFriends.at(2)});
}

// Every query carries the same id, so only the user asked may answer: an answer from anyone
// else, even while that user's query is in flight, is refused and ends nothing.
void tst_LastSeen::answersFromAnotherUserAreRefused()
{
    Account alice;
    Account mallory;
    QVERIFY(connectAs(alice, kUser));
    QVERIFY(connectAs(mallory, kStranger, QStringLiteral("device-m")));
    alice.lastSeen()->setTimeoutInterval(60000);
    LogCapture log(Logger::Warning);
    alice.client.sendLastSeenRequest(kFriends.at(0));

    QXmppIq forged(QXmppIq::Result);
    forged.setId(QStringLiteral("dqt_lastSeen"));
    forged.setTo(alice.client.configuration().jid());
    QXmppElement query;
    query.setTagName(QStringLiteral("query"));
    query.setAttribute(QStringLiteral("xmlns"), kQueryMark);
    query.setAttribute(QStringLiteral("seconds"), QStringLiteral("99999"));
    forged.setExtensions({query});
    QVERIFY(mallory.client.sendPacket(forged));

    QVERIFY(alice.answers.wait(kWaitMs));
    QVERIFY(waitFor([&log] { return !log.linesWith(QStringLiteral("refused an answer from")).isEmpty(); }));
    QCOMPARE(alice.answeredIds(), QStringList{kFriends.at(0)});
    QVERIFY(alice.answers.first().at(1).toInt() != 99999);
}

// Pins what the presences tell: a contact is online from its first client's presence until
// its last client goes, each change said once; the user's own other client is no partner;
// a new session forgets what the old one heard until the server tells again.
void tst_LastSeen::presencesTellWhoIsOnline()
{
    Account alice;
    QSignalSpy changes(alice.lastSeen(), &LastSeenExtension::availabilityChanged);
    QVERIFY(connectAs(alice, kUser));
    const QString bob = kFriends.at(2);
    QCOMPARE(alice.lastSeen()->availability(bob), LastSeenExtension::Availability::Unknown);
    const auto said = [&changes] {
        QStringList list;
        for (const QList<QVariant> &change : changes)
            list << change.at(0).toString() + (change.at(1).toBool() ? QStringLiteral(" on") : QStringLiteral(" off"));
        return list;
    };
    {
        Account phone;
        Account laptop;
        QVERIFY(connectAs(phone, bob, QStringLiteral("phone")));
        QVERIFY(waitFor([&] { return said() == QStringList{bob + QStringLiteral(" on")}; }));
        QVERIFY(connectAs(laptop, bob, QStringLiteral("laptop")));
        Account aliceElsewhere;
        QVERIFY(connectAs(aliceElsewhere, kUser, QStringLiteral("device-b")));
        phone.client.disconnectFromServer();
        QVERIFY(waitFor([&] { return phone.client.state() == QXmppClient::DisconnectedState; }));
        // The laptop's presence and the phone's going, as alice hears them.
        QTest::qWait(300);
        QCOMPARE(said(), QStringList{bob + QStringLiteral(" on")});
        QCOMPARE(alice.lastSeen()->availability(bob), LastSeenExtension::Availability::Available);
        QCOMPARE(alice.lastSeen()->availability(kUser), LastSeenExtension::Availability::Unknown);
        laptop.client.disconnectFromServer();
        QVERIFY(waitFor([&] { return said().size() == 2; }));
        QCOMPARE(said().last(), bob + QStringLiteral(" off"));
        QCOMPARE(alice.lastSeen()->availability(bob), LastSeenExtension::Availability::Unavailable);
    }
    alice.client.disconnectFromServer();
    QVERIFY(waitFor([&] { return alice.client.streamSocket()->state() == QAbstractSocket::UnconnectedState; }));
    QVERIFY(connectAs(alice, kUser));
    QCOMPARE(alice.lastSeen()->availability(bob), LastSeenExtension::Availability::Unknown);
}

// Pins the bound on what presences make the client keep: a stranger signing in under ever
// new resources, each sending its presence to the user's address, is followed for a few of
// them only, still reads online while any followed one is, and offline once all are gone;
// without the bound every resource stayed for the session.
void tst_LastSeen::aStrangersNewResourcesAreFollowedWithinABound()
{
    Account alice;
    QSignalSpy changes(alice.lastSeen(), &LastSeenExtension::availabilityChanged);
    QVERIFY(connectAs(alice, kUser));
    const int sessions = LastSeenExtension::kMaxResourcesPerUser + 4;
    std::vector<std::unique_ptr<Account>> mallory;
    for (int i = 0; i < sessions; ++i) {
        mallory.push_back(std::make_unique<Account>());
        QVERIFY(connectAs(*mallory.back(), kStranger, QStringLiteral("resource-%1").arg(i)));
        QXmppPresence presence;
        presence.setTo(alice.client.configuration().jid());
        QVERIFY(mallory.back()->client.sendPacket(presence));
    }
    const QString last = QStringLiteral("_resource-%1'").arg(sessions - 1);
    const bool arrived = waitFor([&] { return alice.receivedCount(last) > 0; });
    const LastSeenExtension::Availability whileOnline = alice.lastSeen()->availability(kStranger);
    const int resources = alice.lastSeen()->followedResources();
    // The server tells the user of each session's end.
    for (auto &session : mallory)
        session->client.disconnectFromServer();
    QVERIFY(waitFor([&] {
        return std::all_of(mallory.begin(), mallory.end(), [](const std::unique_ptr<Account> &session) {
            return session->client.streamSocket()->state() == QAbstractSocket::UnconnectedState;
        });
    }));
    QVERIFY(arrived);
    QCOMPARE(whileOnline, LastSeenExtension::Availability::Available);
    QCOMPARE(resources, LastSeenExtension::kMaxResourcesPerUser);
    QVERIFY(waitFor([&] { return changes.count() == 2; }));
    QCOMPARE(changes.first().at(1).toBool(), true);
    QCOMPARE(changes.last().at(1).toBool(), false);
    QCOMPARE(alice.lastSeen()->availability(kStranger), LastSeenExtension::Availability::Unavailable);
    QCOMPARE(alice.lastSeen()->followedResources(), 0);
}

QTEST_GUILESS_MAIN(tst_LastSeen)
#include "tst_lastseen.moc"
