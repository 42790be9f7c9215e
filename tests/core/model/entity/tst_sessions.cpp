/*
 * Checks how a Session is read from JSON, written back and ordered. The reading tests in
 * readsEachKey start from the complete object that sessionJson() builds and change one key per row
 * through withValue, so a failing row points at one conversion. Times are compared as whole
 * seconds through seconds(). Each test builds its own Session objects, so no state passes from one
 * to the next.
 */
#include "EntityTestSupport.h"
#include "model/entity/Session.h"

#include <QtTest>

#include <algorithm>

using EntityTest::withValue;

namespace {

// Differs from the 1590000000 in the JSON, so a row can tell a kept old creation time from one
// that was read or cleared.
const qint64 Before = 1500000000;

// The times and the flag are text too, because writesEveryKeyAsText compares toJson() with this
// same object.
QJsonObject sessionJson()
{
    return QJsonObject{
        {"Id", "s1"},
        {"Model", "Pixel"},
        {"Platform", "Android 13"},
        {"LastIP", "10.0.0.7"},
        {"LastOnlineTime", "1600000000"},
        {"OnlineStatus", "1"},
        {"CreateTime", "1590000000"},
    };
}

// Seconds since the epoch; -1 for an unset time.
qint64 seconds(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() / 1000 : -1;
}

} // namespace

class tst_Sessions : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKey_data();
    void readsEachKey();
    void readsEitherIdSpelling_data();
    void readsEitherIdSpelling();
    void writesEveryKeyAsText();
    void sortsMostRecentlyOnlineFirst();
};

void tst_Sessions::readsEachKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("online");
    QTest::addColumn<qlonglong>("lastOnline");
    QTest::addColumn<qlonglong>("created");

    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("as sent") << "Id" << QJsonValue("s1") << true << true << 1600000000LL << 1590000000LL;
    // The text "1" reads as online, but a boolean true and the word "true" both read as offline.
    QTest::newRow("online as boolean") << "OnlineStatus" << QJsonValue(true) << true << false << 1600000000LL << 1590000000LL;
    QTest::newRow("online as word") << "OnlineStatus" << QJsonValue("true") << true << false << 1600000000LL << 1590000000LL;
    // The fraction is dropped, not rounded: 1600000000.7 gives 1600000000.
    QTest::newRow("last online as number with fraction")
        << "LastOnlineTime" << QJsonValue(1600000000.7) << true << true << 1600000000LL << 1590000000LL;
    // Unparsable text gives 0, a valid time at the epoch; an unset time would show as -1.
    QTest::newRow("last online not a number") << "LastOnlineTime" << QJsonValue("soon") << true << true << 0LL << 1590000000LL;
    QTest::newRow("creation absent") << "CreateTime" << absent << true << true << 1600000000LL << -1LL;
    // A boolean leaves the earlier creation time alone, while a missing key, in the row above,
    // clears it.
    QTest::newRow("creation as boolean keeps the old") << "CreateTime" << QJsonValue(true) << true << true << 1600000000LL << Before;
    // This is the largest qint64; turned into milliseconds it would overflow, so the time is
    // expected to be unset.
    QTest::newRow("seconds beyond any time") << "CreateTime" << QJsonValue("9223372036854775807") << true << true << 1600000000LL << -1LL;
    // Reading fails without an id, yet the other keys are still taken over.
    QTest::newRow("no id") << "Id" << absent << false << true << 1600000000LL << 1590000000LL;
}

void tst_Sessions::readsEachKey()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    Session session;
    session.setCreateTimeSeconds(Before);
    QTEST(session.fromJson(withValue(sessionJson(), key, value)), "read");
    QTEST(session.onlineStatus(), "online");
    QTEST(seconds(session.lastOnlineDateTime()), "lastOnline");
    QTEST(seconds(session.createDateTime()), "created");
    QCOMPARE(session.model(), QString("Pixel"));
    QCOMPARE(session.lastIP(), QString("10.0.0.7"));
}

void tst_Sessions::readsEitherIdSpelling_data()
{
    QTest::addColumn<QJsonObject>("json");
    QTest::addColumn<QString>("id");

    QTest::newRow("Id") << QJsonObject{{"Id", "s1"}} << "s1";
    QTest::newRow("ID") << QJsonObject{{"ID", "s2"}} << "s2";
    QTest::newRow("both: Id first") << QJsonObject{{"Id", "s1"}, {"ID", "s2"}} << "s1";
    QTest::newRow("an empty Id falls back") << QJsonObject{{"Id", ""}, {"ID", "s2"}} << "s2";
    QTest::newRow("neither") << QJsonObject{{"Model", "x"}} << "";
}

// Replies spell the session key both ways; a session read with either can be ended.
void tst_Sessions::readsEitherIdSpelling()
{
    QFETCH(QJsonObject, json);
    QFETCH(QString, id);
    Session session;
    QCOMPARE(session.fromJson(json), !id.isEmpty());
    QCOMPARE(session.id(), id);
}

void tst_Sessions::writesEveryKeyAsText()
{
    const Session session(sessionJson());
    QCOMPARE(session.toJson(), sessionJson());

    Session unset;
    unset.setId("s2");
    const QJsonObject json = unset.toJson();
    // An unset session still writes all seven keys. The count matters because toString() below
    // would give empty text for a missing key as well.
    QCOMPARE(json.size(), 7);
    QCOMPARE(json.value("OnlineStatus").toString(), QString("0"));
    QCOMPARE(json.value("LastOnlineTime").toString(), QString(""));
    QVERIFY(Session(QJsonObject{{"Model", "x"}}).isEmpty());
}

void tst_Sessions::sortsMostRecentlyOnlineFirst()
{
    QList<Session> sessions;
    for (const char *id : {"10", "12", "11"}) {
        Session session;
        session.setId(id);
        // Gives 36000, 43200 and 39600 seconds, so the starting order is sorted in neither
        // direction and an unsorted or reversed list fails.
        session.setLastOnlineTimeSeconds(QString(id).toLongLong() * 3600);
        sessions.append(session);
    }
    std::sort(sessions.begin(), sessions.end(), moreRecentlyOnline);
    QStringList order;
    for (const Session &session : sessions)
        order.append(session.id());
    QCOMPARE(order, QStringList({"12", "11", "10"}));
}

QTEST_GUILESS_MAIN(tst_Sessions)
#include "tst_sessions.moc"
