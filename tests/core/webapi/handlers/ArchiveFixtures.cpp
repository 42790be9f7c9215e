/*
 * Turns a short notation into archive replies and turns archive results back into text. A page is
 * assembled from entries, each built separately, and resultText reuses callText for the request
 * part, so both directions stay readable in one test line.
 */
#include "ArchiveFixtures.h"

#include <QJsonArray>

namespace ArchiveFixtures {

namespace {

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString ids(const QList<Message> &messages)
{
    QStringList list;
    for (const Message &message : messages)
        list << message.messageId();
    return QLatin1Char('[') + list.join(QLatin1Char(' ')) + QLatin1Char(']');
}

} // namespace

QJsonValue entry(const QString &notation, const QString &chatId)
{
    if (notation == QLatin1String("5"))
        return 5;
    QString text = notation;
    // The question mark is taken off before the exclamation mark, so an entry with both must be
    // written "m1:100!?".
    const bool untyped = text.endsWith(QLatin1Char('?'));
    if (untyped)
        text.chop(1);
    const bool deleted = text.endsWith(QLatin1Char('!'));
    if (deleted)
        text.chop(1);
    const QString id = text.section(QLatin1Char(':'), 0, 0);
    // An entry without a time, such as "bad", gets 0, because toLongLong returns 0 for empty text.
    const qint64 time = text.section(QLatin1Char(':'), 1, 1).toLongLong();
    QJsonObject item{
        {QStringLiteral("M"),
         QJsonObject{{QStringLiteral("MAJOR_TYPE"),
                      untyped ? QStringLiteral("NO_SUCH_TYPE") : QStringLiteral("SIMPLE_CHAT")},
                     {QStringLiteral("MINOR_TYPE"), QStringLiteral("TEXT")},
                     {QStringLiteral("SEND_TIME_IN_GMT"), time}}},
        {QStringLiteral("F"), chatId + QStringLiteral("@chat.example")},
        {QStringLiteral("B"), QStringLiteral("text of ") + id},
        {QStringLiteral("S"), deleted ? QStringLiteral("DELETED") : QStringLiteral("NORMAL")},
        {QStringLiteral("MS"), QStringLiteral("1")},
    };
    // The id is left out entirely instead of being sent as an empty string.
    if (id != QLatin1String("bad"))
        item.insert(QStringLiteral("I"), id);
    return item;
}

QJsonObject page(const QString &idKey, const QString &chatId, const QString &more,
                 const QString &entries)
{
    QJsonObject reply{{QStringLiteral("ResultCode"), 200}, {idKey, chatId}};
    // Number, boolean and string forms are kept apart, so that a test can feed each JSON type; "1"
    // stays a string.
    if (more == QLatin1String("n1"))
        reply.insert(QStringLiteral("MoreMessagesExists"), 1);
    else if (more == QLatin1String("t"))
        reply.insert(QStringLiteral("MoreMessagesExists"), true);
    else if (more != QLatin1String("-"))
        reply.insert(QStringLiteral("MoreMessagesExists"), more);
    // Leaves the key absent, whereas an empty entries text gives an empty array.
    if (entries == QLatin1String("none"))
        return reply;
    QJsonArray items;
    for (const QString &notation : entries.split(QLatin1Char(','), Qt::SkipEmptyParts))
        items.append(entry(notation, chatId));
    reply.insert(QStringLiteral("Messages"), items);
    return reply;
}

QString callText(const ArchiveCall &call)
{
    return QStringLiteral("%1 %2 %3")
        .arg(orDash(call.chatId()), orDash(call.messageId()))
        .arg(call.count());
}

QString resultText(const ArchiveCallResult &result)
{
    // A failed call shows only its request, since it has no page to list.
    if (!result.successful())
        return QStringLiteral("failed ") + callText(result);
    QString text = QStringLiteral("page %1 %2 del %3")
                       .arg(callText(result), ids(result.messages()), ids(result.deletedMessages()));
    if (result.moreMessagesExist())
        text += QStringLiteral(" more");
    return text;
}

} // namespace ArchiveFixtures
