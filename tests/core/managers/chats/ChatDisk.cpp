/*
 * Turns a line of steps into calls on a Chat and reads the result back as one line of text, so a
 * test can compare short strings. Playing goes through the chat's own calls, while the layout is
 * read from the raw records through a separate DataBase, so the chat has to let go of its database
 * first.
 */
#include "ChatDisk.h"

#include "model/control/ConversationClearedMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"

#include <QJsonObject>

namespace ChatDisk {

Message message(const QString &id, qint64 sendTime, int state, const QString &author)
{
    Message m(MessageMajorType::SimpleChat, author.isEmpty() ? Partner : author, Partner,
              QStringLiteral("text of ") + id);
    m.setMessageId(id);
    m.setSendTimeInGmt(sendTime);
    m.setState(state);
    return m;
}

QString play(Chat &chat, const QString &steps)
{
    QStringList results;
    // The prefix picks the step, so an id starting with "rm" or "clear" cannot be added here.
    // Empty steps give an empty result.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1String("rm"))) {
            results << QString::number(chat.removeMessage(step.mid(2).toInt()));
        } else if (step.startsWith(QLatin1String("clear"))) {
            const bool other = step.startsWith(QLatin1String("clearx"));
            ConversationClearedMessage cleared;
            cleared.setConversationId(other ? QStringLiteral("x") : chat.chatId());
            cleared.setConversationType(ConversationType::User);
            // The time follows the prefix: "clearx300" is cut after 6 characters, "clear200" after
            // 5.
            cleared.setClearTimestamp(step.mid(other ? 6 : 5).toLongLong());
            chat.clearMessages(cleared);
            // A clear counts as "1" whatever it did; only the layout shows its effect.
            results << QStringLiteral("1");
        } else {
            const QStringList parts = step.split(QLatin1Char(':'));
            results << QString::number(chat.addMessage(message(parts.value(0), parts.value(1).toLongLong())));
        }
    }
    return results.join(QString());
}

QString layout(Chat &chat)
{
    chat.closeDatabase();
    DataBase db;
    db.setDBName(Chat::dbName(chat.chatId()), true);
    QJsonObject data;
    if (!db.getJsonObject(QStringLiteral("chatData"), data))
        return QStringLiteral("no chatData");
    const int max = data.value(QStringLiteral("maxCounter")).toInt();
    const int min = data.value(QStringLiteral("minCounter")).toInt();
    QString text;
    if (max < min)
        text = QStringLiteral("empty");
    else
        text = QStringLiteral("%1..%2").arg(min).arg(max);
    for (int p = min; p <= max; ++p) {
        // Declared inside the loop so that a position without a record cannot show the id before
        // it.
        QString id;
        db.getString(QString::number(p), id);
        text += QLatin1Char(' ') + (db.contains(id) ? id : QStringLiteral("?"));
    }
    // Read as doubles because 10000000000000, the empty chat's first time, does not fit toInt().
    text += QStringLiteral(" / %1 %2")
                .arg(qint64(data.value(QStringLiteral("lastSentTime")).toDouble()))
                .arg(qint64(data.value(QStringLiteral("firstSentTime")).toDouble()));
    // Strays are looked for only three positions beyond each bound: 2..3 probes -1 to 1 and 4 to
    // 6. An empty chat has no bounds to start from, so -3 to 6 is probed.
    const int low = max < min ? -3 : min - 3;
    const int high = max < min ? 6 : max + 3;
    for (int p = low; p <= high; ++p) {
        if ((p < min || p > max) && db.contains(QString::number(p)))
            text += QStringLiteral(" stray:%1").arg(p);
    }
    return text;
}

void writeThenChange(const QString &steps, const std::function<void(DataBase &)> &change)
{
    Chat chat;
    chat.setChatId(Partner);
    play(chat, steps);
    // Closed first, since a database held open elsewhere cannot be opened again.
    chat.closeDatabase();
    DataBase db;
    db.setDBName(Chat::dbName(Partner), true);
    change(db);
}

} // namespace ChatDisk
