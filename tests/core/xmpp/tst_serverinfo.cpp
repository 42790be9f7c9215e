/*
 * Checks how a server record is read from JSON, judged for completeness and chat use, and written
 * back. The tests start from one complete entry, and the table of readings varies it a field or
 * two at a time, so a row's outcome can be traced to that change. Each table function supplies
 * rows which the test of the same name fetches by column name. Every test builds its own records,
 * so no state passes between them and their order does not matter.
 */
#include "xmpp/ServerInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// A complete chat record as the greeting reply carries it.
QJsonObject chatEntry()
{
    // The port is text and the protocol an array because the reader accepts just those forms. The
    // round-trip test compares this whole object with what is written, so a key added here must
    // also be one the record writes. Keep a single protocol: only the first of the array counts
    // when reading.
    return QJsonObject{
        {QStringLiteral("Application"), QStringLiteral("chat")},
        {QStringLiteral("ServerAddress"), QStringLiteral("10.0.0.7")},
        {QStringLiteral("PortNo"), QStringLiteral("5222")},
        {QStringLiteral("Protocol"), QJsonArray{QStringLiteral("tls")}},
        {QStringLiteral("Hostname"), QStringLiteral("chat.example")},
        {QStringLiteral("GroupHostname"), QStringLiteral("rooms.chat.example")},
        {QStringLiteral("Username"), QStringLiteral("alice")},
        {QStringLiteral("Password"), QStringLiteral("c2VjcmV0")},
        {QStringLiteral("EncryptionMode"), QStringLiteral("encrypted")},
        {QStringLiteral("Iv"), QStringLiteral("aXY=")},
        {QStringLiteral("GProto"), QStringLiteral("proto2")},
    };
}

// Works on its own copy, so the caller's entry stays intact for the next row. Calls can be nested
// to change several fields.
QJsonObject with(QJsonObject json, const QString &key, const QJsonValue &value)
{
    // An Undefined value stands for "this key is missing", which differs from a key holding an
    // empty string.
    if (value.isUndefined())
        json.remove(key);
    else
        json.insert(key, value);
    return json;
}

} // namespace

// QtTest runs the private slots as tests; a slot ending in _data is not a test itself but runs
// first to fill the table for its namesake.
class tst_ServerInfo : public QObject
{
    Q_OBJECT

private slots:
    void readsEntries_data();
    void readsEntries();
    void roundTripKeepsEveryField();
    void clearedRecordWritesElevenKeys();
    void readingOverwritesEverything();
    void wordsCompareExactly_data();
    void wordsCompareExactly();
};

// What an entry of the greeting reply reads as: a record is refused when a field the
// connection needs is missing or of the wrong kind (a port as a JSON number, a mode in
// other case), and only chat over "tls"/"tls2" may carry the chat connection.
void tst_ServerInfo::readsEntries_data()
{
    // Completeness and usability are separate verdicts: an entry can be refused and still count as
    // usable, since a bad port, user name or iv leaves the application and protocol readable. The
    // values in a row must follow the order of these columns.
    QTest::addColumn<QJsonObject>("entry");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<int>("port");

    const QJsonObject entry = chatEntry();
    QTest::newRow("complete chat over tls") << entry << true << true << int(ServerProtocol::Tls) << 5222;
    // The number 5222 is not converted: the port reads as 0, which makes the entry incomplete,
    // while chat over "tls" keeps it usable.
    QTest::newRow("port as a JSON number is refused")
        << with(entry, QStringLiteral("PortNo"), 5222) << false << true << int(ServerProtocol::Tls) << 0;
    QTest::newRow("port text that is no integer is refused")
        << with(entry, QStringLiteral("PortNo"), QStringLiteral("52x")) << false << true << int(ServerProtocol::Tls)
        << 0;
    QTest::newRow("first protocol of the array counts")
        << with(entry, QStringLiteral("Protocol"), QJsonArray{QStringLiteral("tls2"), QStringLiteral("tls")}) << true
        << true << int(ServerProtocol::Tls2) << 5222;
    // A bare string is not taken as a one-element array, so the protocol stays NotSet; that rules
    // out chat but not completeness.
    QTest::newRow("protocol as a string: complete, never usable")
        << with(entry, QStringLiteral("Protocol"), QStringLiteral("tls")) << true << false
        << int(ServerProtocol::NotSet) << 5222;
    QTest::newRow("empty protocol array") << with(entry, QStringLiteral("Protocol"), QJsonArray()) << true << false
                                          << int(ServerProtocol::NotSet) << 5222;
    QTest::newRow("tcp is never usable for chat")
        << with(entry, QStringLiteral("Protocol"), QJsonArray{QStringLiteral("tcp")}) << true << false
        << int(ServerProtocol::Tcp) << 5222;
    QTest::newRow("voip is complete, never usable")
        << with(entry, QStringLiteral("Application"), QStringLiteral("voip")) << true << false
        << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("encrypted without iv is refused")
        << with(entry, QStringLiteral("Iv"), QJsonValue(QJsonValue::Undefined)) << false << true
        << int(ServerProtocol::Tls) << 5222;
    // The inner call drops the iv and the outer one switches the mode. With the row for a missing
    // iv above, this shows that the iv is required only when the mode is "encrypted".
    QTest::newRow("plain without iv is complete")
        << with(with(entry, QStringLiteral("Iv"), QJsonValue(QJsonValue::Undefined)), QStringLiteral("EncryptionMode"),
                QStringLiteral("plain"))
        << true << true << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("unknown encryption mode is refused")
        << with(entry, QStringLiteral("EncryptionMode"), QStringLiteral("rot13")) << false << true
        << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("mode in other case is refused")
        << with(entry, QStringLiteral("EncryptionMode"), QStringLiteral("Plain")) << false << true
        << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("a number where text is expected reads as empty")
        << with(entry, QStringLiteral("Username"), 42) << false << true << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("missing group host is refused")
        << with(entry, QStringLiteral("GroupHostname"), QJsonValue(QJsonValue::Undefined)) << false << true
        << int(ServerProtocol::Tls) << 5222;
    // The protocol is still read as Tls, so it is the application alone that makes both verdicts
    // false here.
    QTest::newRow("unknown application is refused")
        << with(entry, QStringLiteral("Application"), QStringLiteral("video")) << false << false
        << int(ServerProtocol::Tls) << 5222;
    QTest::newRow("GProto takes no part in completeness")
        << with(entry, QStringLiteral("GProto"), QJsonValue(QJsonValue::Undefined)) << true << true
        << int(ServerProtocol::Tls) << 5222;
}

void tst_ServerInfo::readsEntries()
{
    QFETCH(QJsonObject, entry);
    QFETCH(bool, complete);
    QFETCH(bool, usable);
    QFETCH(int, protocol);
    QFETCH(int, port);

    ServerInfo info;
    QCOMPARE(info.fromJson(entry), complete);
    // A refused record reports itself empty even though fields that were readable, such as the
    // protocol, keep their values.
    QCOMPARE(info.isEmpty(), !complete);
    QCOMPARE(info.isUsableForChat(), usable);
    QCOMPARE(int(info.protocol()), protocol);
    QCOMPARE(info.portNo(), port);
    // The stored form reads the same way.
    ServerInfo stored;
    QCOMPARE(stored.fromDBJson(entry), complete);
}

// The stored record ("chatServerConfig") reads back into the same record, key for key.
void tst_ServerInfo::roundTripKeepsEveryField()
{
    ServerInfo info;
    QVERIFY(info.fromJson(chatEntry()));
    // Objects compare by key and value, so key order is irrelevant. The password must come back as
    // the same text, whatever the encryption mode says.
    QCOMPARE(info.toJson(), chatEntry());
    QCOMPARE(info.toDBJson(), chatEntry());
    ServerInfo back;
    QVERIFY(back.fromDBJson(info.toDBJson()));
    QCOMPARE(back.toJson(), chatEntry());
}

// A cleared record still writes all eleven keys: words empty, the port "0", the
// protocol an array holding one empty string.
void tst_ServerInfo::clearedRecordWritesElevenKeys()
{
    ServerInfo info;
    // Filled first, so that clearing has values to erase.
    QVERIFY(info.fromJson(chatEntry()));
    info.clear();
    QVERIFY(info.isEmpty());
    const QJsonObject json = info.toJson();
    QCOMPARE(json.size(), 11);
    QCOMPARE(json.value(QStringLiteral("PortNo")), QJsonValue(QStringLiteral("0")));
    QCOMPARE(json.value(QStringLiteral("Protocol")), QJsonValue(QJsonArray{QString()}));
    // A missing key would give an Undefined value, which is not equal to an empty string, so this
    // also proves the keys are present.
    for (const QString &key : {QStringLiteral("Application"), QStringLiteral("EncryptionMode"), QStringLiteral("GProto"),
                               QStringLiteral("Password"), QStringLiteral("Iv")})
        QCOMPARE(json.value(key), QJsonValue(QString()));
}

// Reading overwrites every field: nothing of an earlier record survives a refused entry.
void tst_ServerInfo::readingOverwritesEverything()
{
    ServerInfo info;
    QVERIFY(info.fromJson(chatEntry()));
    QVERIFY(!info.fromJson(QJsonObject{{QStringLiteral("Unknown"), QStringLiteral("x")}}));
    // The only key offered is unknown, so every field must fall back to what a new record holds.
    QCOMPARE(info.toJson(), ServerInfo().toJson());
}

// Words map to values exactly and back; anything else is 0, and 0 or an unlisted value
// has no word.
void tst_ServerInfo::wordsCompareExactly_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("value");
    QTest::newRow("tls2") << QStringLiteral("tls2") << int(ServerProtocol::Tls2);
    QTest::newRow("udp") << QStringLiteral("udp") << int(ServerProtocol::Udp);
    QTest::newRow("TLS in capitals") << QStringLiteral("TLS") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void tst_ServerInfo::wordsCompareExactly()
{
    QFETCH(QString, word);
    QFETCH(int, value);
    QCOMPARE(int(ServerInfo::stringToProtocol(word)), value);
    // The way back is checked only for listed words: "TLS" reads as 0, and 0 gives an empty
    // string, not "TLS".
    if (value != 0)
        QCOMPARE(ServerInfo::protocolToString(static_cast<ServerProtocol>(value)), word);
    // From here on the checks ignore the row and simply repeat for each one; 9 serves as a value
    // outside the list.
    QCOMPARE(ServerInfo::protocolToString(static_cast<ServerProtocol>(9)), QString());
    QCOMPARE(ServerInfo::applicationToString(ServerApplication::NotSet), QString());
    QCOMPARE(ServerInfo::groupProtocolToString(GroupProtocol::Proto2), QStringLiteral("proto2"));
    QCOMPARE(ServerInfo::stringToEncryptionMode(QStringLiteral("encrypted")), EncryptionMode::Encrypted);
}

QTEST_GUILESS_MAIN(tst_ServerInfo)
#include "tst_serverinfo.moc"
