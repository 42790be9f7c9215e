#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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

QTEST_GUILESS_MAIN(tst_ConversationFeed)
#include "tst_conversationfeed.moc"
