#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"
#include "support/SignedWebRequest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kChatHost = QStringLiteral("chat.example");
const QString kUser = QStringLiteral("user");
// Far beyond what the feed needs for a burst read once; a look at every chat's whole history
// at every text took minutes for the same record.
constexpr qint64 kFeedBoundMs = 5000;

// One line of the chat server's record: a text from `from` to the user.
QByteArray recordLine(const QString &from, const QString &id, qint64 time)
{
    const QString stanza = QStringLiteral("<message id=\"%1\" type=\"chat\"><body>text %1</body>"
                                          "<body xml:lang=\"MAJOR_TYPE\">SIMPLE_CHAT</body>"
                                          "<body xml:lang=\"MINOR_TYPE\">TEXT</body>"
                                          "<body xml:lang=\"SEND_TIME_IN_GMT\">%2</body></message>")
                                   .arg(id)
                                   .arg(time);
    const QJsonObject line{{QStringLiteral("kind"), QStringLiteral("chat")},
                           {QStringLiteral("from"), from + QLatin1Char('@') + kChatHost},
                           {QStringLiteral("to"), kUser + QLatin1Char('@') + kChatHost},
                           {QStringLiteral("time"), double(time)},
                           {QStringLiteral("stanza"), stanza}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

// The user's list as the service keeps it: each entry's id with its unread count and newest
// message id.
QHash<QString, QPair<QString, QString>> listOf(const ConversationListTestService &list)
{
    QHash<QString, QPair<QString, QString>> listed;
    const QJsonArray kept = list.keptState().value(QStringLiteral("owners")).toObject().value(kUser).toArray();
    for (const QJsonValue &value : kept) {
        const QJsonObject entry = value.toObject().value(QStringLiteral("entry")).toObject();
        listed.insert(entry.value(QStringLiteral("Id")).toString().section(QLatin1Char('@'), 0, 0),
                      {entry.value(QStringLiteral("UnreadCount")).toString(),
                       entry.value(QStringLiteral("LastMessageId")).toString()});
    }
    return listed;
}

} // namespace

class tst_ConversationFeed : public QObject
{
    Q_OBJECT

private slots:
    void aBurstIsListedInTimeLinearInItsTexts_data();
    void aBurstIsListedInTimeLinearInItsTexts();
    void roomKeepsItsMembersWordAndALeaversOwnLeave_data();
    void roomKeepsItsMembersWordAndALeaversOwnLeave();
};

void tst_ConversationFeed::aBurstIsListedInTimeLinearInItsTexts_data()
{
    QTest::addColumn<int>("senders");
    QTest::addColumn<int>("textsEach");
    QTest::newRow("5,000 strangers, one text each") << 5000 << 1;
    QTest::newRow("one stranger's 5,000 texts") << 1 << 5000;
}

// Pins that the local stack's test server keeps up with a burst: every chat the burst touched
// is listed once with its newest text and its unread count, and reading the burst costs time
// in proportion to its texts; the feed used to copy a chat's whole history at every text,
// which held the stack's server for minutes.
void tst_ConversationFeed::aBurstIsListedInTimeLinearInItsTexts()
{
    QFETCH(int, senders);
    QFETCH(int, textsEach);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString recordPath = folder.filePath(QStringLiteral("record.jsonl"));
    {
        QFile record(recordPath);
        QVERIFY(record.open(QIODevice::WriteOnly));
        qint64 time = 1700000000000;
        for (int text = 0; text < textsEach; ++text) {
            for (int sender = 0; sender < senders; ++sender) {
                const QString from = QStringLiteral("stranger%1").arg(sender);
                record.write(recordLine(from, QStringLiteral("%1-%2").arg(from).arg(text), ++time));
            }
        }
    }
    TestHttpServer server;
    WebApiTestService service(&server);
    ChatArchiveTestService archive(&server, &service);
    ConversationListTestService list(&server, &service);
    GroupsTestService groups(&server, &service);
    ChannelTestService channels(&server, &service);
    ConversationFeed feed(recordPath, {kChatHost, QStringLiteral("group.example"), QStringLiteral("bot.example")},
                          &archive, &list, &groups, &channels);

    QElapsedTimer timer;
    timer.start();
    feed.readOn();
    const qint64 elapsed = timer.elapsed();

    const auto listed = listOf(list);
    QCOMPARE(listed.size(), senders);
    for (int sender = 0; sender < senders; ++sender) {
        const QString from = QStringLiteral("stranger%1").arg(sender);
        const auto entry = listed.value(from);
        QCOMPARE(entry.first, QString::number(textsEach));
        QCOMPARE(entry.second, QStringLiteral("%1-%2").arg(from).arg(textsEach - 1));
    }
    QVERIFY2(elapsed < kFeedBoundMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

void tst_ConversationFeed::roomKeepsItsMembersWordAndALeaversOwnLeave_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("minorType");
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a member's text") << "admin" << "TEXT" << QString() << true;
    QTest::newRow("a stranger's text") << "stranger" << "TEXT" << QString() << false;
    QTest::newRow("the leaver's own leave") << "leaver" << "GROUP_LEAVE" << "leaver" << true;
    QTest::newRow("the leaver's text after it left") << "leaver" << "TEXT" << QString() << false;
    QTest::newRow("the leaver's leave naming another") << "leaver" << "GROUP_LEAVE" << "admin" << false;
    QTest::newRow("a stranger's leave naming itself") << "stranger" << "GROUP_LEAVE" << "stranger" << false;
}

// Pins what of a room's traffic is the group's history (and so its list entry): its members'
// word, and the leave notice a member's client sends the room once the service took its
// leave, as the service keeps it. Dropped, that notice left the group's list entry behind
// the chat, at the message before it. Nobody else's word, a leaver's later word, or a leave
// of somebody else's, goes in.
void tst_ConversationFeed::roomKeepsItsMembersWordAndALeaversOwnLeave()
{
    QFETCH(QString, sender);
    QFETCH(QString, minorType);
    QFETCH(QString, named);
    QFETCH(bool, kept);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString recordPath = folder.filePath(QStringLiteral("record.jsonl"));
    TestHttpServer server;
    QVERIFY(server.startPlain());
    WebApiTestService service(&server);
    const QString token = QStringLiteral("leaver-token");
    service.addAccount(QStringLiteral("989120000009"), QStringLiteral("leaver"), token, {});
    ChatArchiveTestService archive(&server, &service);
    ConversationListTestService list(&server, &service);
    GroupsTestService groups(&server, &service);
    ChannelTestService channels(&server, &service);
    const QString jid = QStringLiteral("pri_room");
    const auto member = [](const QString &name, const QString &role) {
        return QJsonObject{{QStringLiteral("Username"), name}, {QStringLiteral("Role"), role}};
    };
    groups.addGroup({{QStringLiteral("GroupJID"), jid},
                     {QStringLiteral("GroupName"), QStringLiteral("Room")},
                     {QStringLiteral("Members"), QJsonArray{member(QStringLiteral("admin"), QStringLiteral("ADMIN")),
                                                            member(kUser, QStringLiteral("MEMBER")),
                                                            member(QStringLiteral("leaver"), QStringLiteral("MEMBER"))}}});
    QNetworkAccessManager network;
    const SignedWebRequest leaver(&network, server.baseUrl(), QStringLiteral("leaver"), token);
    QCOMPARE(leaver.resultCode("GAPI/privatechat/leave/", {{QStringLiteral("GroupJID"), jid}}, 5000), 200);
    QCOMPARE(groups.memberNames(jid), (QStringList{QStringLiteral("admin"), kUser}));

    const QString namedBody = named.isEmpty() ? QString()
                                           : QStringLiteral("<body xml:lang=\"SECONDARY_USER_ID\">%1</body>").arg(named);
    const QString stanza = QStringLiteral("<message id=\"m1\" type=\"groupchat\"><body></body>"
                                          "<body xml:lang=\"MAJOR_TYPE\">%1</body>"
                                          "<body xml:lang=\"MINOR_TYPE\">%2</body>%3"
                                          "<body xml:lang=\"SEND_TIME_IN_GMT\">1700000000000</body></message>")
                                   .arg(minorType == QLatin1String("TEXT") ? QStringLiteral("GROUP_CHAT")
                                                                          : QStringLiteral("CONTROL_MESSAGE"),
                                        minorType, namedBody);
    const QJsonObject line{{QStringLiteral("kind"), QStringLiteral("groupchat")},
                           {QStringLiteral("from"), sender + QLatin1Char('@') + kChatHost},
                           {QStringLiteral("room"), jid + QStringLiteral("@group.example")},
                           {QStringLiteral("time"), 1700000000000.0},
                           {QStringLiteral("stanza"), stanza}};
    {
        QFile record(recordPath);
        QVERIFY(record.open(QIODevice::WriteOnly));
        record.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    ConversationFeed feed(recordPath, {kChatHost, QStringLiteral("group.example"), QStringLiteral("bot.example")},
                          &archive, &list, &groups, &channels);
    feed.readOn();
    QCOMPARE(archive.newestGroupItem(kUser, jid).value(QStringLiteral("I")).toString(),
             kept ? QStringLiteral("m1") : QString());
}

QTEST_GUILESS_MAIN(tst_ConversationFeed)
#include "tst_conversationfeed.moc"
