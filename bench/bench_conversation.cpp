// Reads a conversation-list reply of 5,000 entries whose last messages are message stanza
// texts, as the conversation handler does at every start, and prints the rate.
#include "model/conversation/Conversation.h"
#include "runtime/Globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>

namespace {

// Generates one reply in memory, then reads it in full five times and keeps the fastest round, the
// one least disturbed by other work on the machine. A round covers both parsing the JSON of the
// whole reply and turning each entry into a Conversation. Speed is only reported against the
// target; the exit code tells whether all entries were read.
constexpr int kEntries = 5000;
constexpr int kRounds = 5;
constexpr double kTargetSeconds = 0.5;

// Wraps a value in a body element whose language attribute carries the key. Only the value is
// escaped, so a key must be free of quotes, ampersands and angle brackets. Both are filled in by
// one call, so a percent marker inside the key is not replaced by the value.
QString body(const QString &key, const QString &value)
{
    return QStringLiteral("<body xml:lang=\"%1\">%2</body>").arg(key, value.toHtmlEscaped());
}

// One chat's or group's last message as the server keeps it: text, types, time, client
// stamps and, for every third entry, a reply.
QString lastMessageStanza(int i, bool group)
{
    // The number is padded to six digits, so entry 42 gets 1700000000042abcde12. Its leading
    // digits equal the send time below, and the list entry carries the same id as its
    // LastMessageId.
    const QString id = QStringLiteral("1700000%1abcde12").arg(i, 6, 10, QLatin1Char('0'));
    const QString from = group ? QStringLiteral("g%1@group.host/u%1@chat.host/desktopqt_1").arg(i)
                               : QStringLiteral("u%1@chat.host/desktopqt_1").arg(i);
    QString xml = QStringLiteral("<message xml:lang=\"en\" id=\"%1\" from=\"%2\" to=\"me@chat.host\" type=\"%3\">")
                      .arg(id, from, group ? QStringLiteral("groupchat") : QStringLiteral("chat"));
    // Escaping turns the ampersand and angle brackets of the text into entities; left raw, they
    // would break the stanza's XML.
    xml += QStringLiteral("<body>%1</body>")
               .arg(QStringLiteral("Message %1 & a few words of text <here>").arg(i).toHtmlEscaped());
    xml += body(QStringLiteral("MAJOR_TYPE"), group ? QStringLiteral("GROUP_CHAT") : QStringLiteral("SIMPLE_CHAT"));
    xml += body(QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT"));
    xml += body(QStringLiteral("SEND_TIME_IN_GMT"), QString::number(1700000000000LL + i));
    if (i % 3 == 0)
        xml += body(QStringLiteral("REPLY_ON_MESSAGE_ID"), QStringLiteral("1699999999999abcde99"));
    xml += body(QStringLiteral("CV"), QStringLiteral("lin_1.0.15"));
    xml += body(QStringLiteral("CT"), QString::number(1700000000000LL + i));
    return xml + QStringLiteral("</message>");
}

QByteArray conversationListReply()
{
    QJsonArray entries;
    for (int i = 0; i < kEntries; ++i) {
        // Every fourth entry, from 0 on, is a group: 1,250 groups and 3,750 single chats.
        const bool group = i % 4 == 0;
        entries.append(QJsonObject{
            {"Id", QStringLiteral("%1%2@host").arg(group ? "g" : "u").arg(i)},
            {"Type", group ? "GROUP" : "USER"},
            {"DraftMessage", ""},
            {"DraftReplyMessageId", ""},
            {"DraftUpdateTime", ""},
            {"LastClearTime", "0"},
            {"LastMessage", lastMessageStanza(i, group)},
            {"LastMessageId", QStringLiteral("1700000%1abcde12").arg(i, 6, 10, QLatin1Char('0'))},
            {"LastMessageState", "1"},
            {"LastMessageTime", QString::number(1700000000000LL + i)},
            {"LastSeen", "1699999999000"},
            {"Mute", "0"},
            {"Pinned", i % 50 == 0 ? "1" : "0"},
            {"UnreadCount", QString::number(i % 7)},
            {"LastUpdate", QString::number(1700000000000LL + i)},
        });
    }
    return QJsonDocument(QJsonObject{{"Conversations", entries}}).toJson(QJsonDocument::Compact);
}

// Reads every entry of the reply; returns how many gave a conversation with a last message.
int readReply(const QByteArray &reply)
{
    const QJsonArray entries = QJsonDocument::fromJson(reply).object().value("Conversations").toArray();
    int withMessage = 0;
    for (const QJsonValue &entry : entries) {
        // A new object for each entry keeps one entry's values out of the next.
        Conversation conversation;
        if (conversation.fromJson(entry.toObject()) && !conversation.lastMessage().isEmpty())
            ++withMessage;
    }
    return withMessage;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The user name and both domains match the addresses written into the stanzas, and are set
    // before any entry is read.
    Globals::setUserName(QStringLiteral("me"));
    Globals::setChatDomain(QStringLiteral("chat.host"));
    Globals::setGroupDomain(QStringLiteral("group.host"));
    const QByteArray reply = conversationListReply();

    double best = 0;
    int read = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        read = readReply(reply);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // The first round has to set the value, since no time is below the initial 0.
        if (round == 0 || seconds < best)
            best = seconds;
    }

    QTextStream out(stdout);
    // A best round of 0.25 s, for example, prints 20000 entries per second and a ratio of 0.5.
    out << "entries: " << read << " of " << kEntries << " read with their last message ("
        << reply.size() / 1024 << " KiB of reply)\n"
        << "best of " << kRounds << " rounds: " << best << " s, " << qRound(kEntries / best)
        << " entries per second\n"
        << "target: " << kTargetSeconds << " s, ratio to target: " << best / kTargetSeconds << "\n";
    return read == kEntries ? 0 : 1;
}
