/*
 * Converts the string values of control records' JSON to numbers, words, nested objects and id
 * lists, and back. The keyed readers fetch the string through JsonRead::text first, then convert
 * it.
 */
#include "model/control/ControlJson.h"

#include "model/JsonRead.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/MemberRole.h"
#include "model/message/Message.h"

#include <QJsonDocument>

namespace ControlJson {

void readFromMessage(AbstractJsonable &record, const Message &message, int minorType)
{
    // When a record's constructor passes itself here, the virtual call runs the fromJson of the
    // class under construction, not that of a class derived from it.
    if (message.minorType() == minorType)
        record.fromJson(message.jsonObject());
}

qint64 readNumber(const QJsonObject &json, const QString &key)
{
    return JsonRead::decimalInt64(JsonRead::text(json, key));
}

QString numberText(qint64 number)
{
    return QString::number(number);
}

QJsonObject readEmbeddedObject(const QJsonObject &json, const QString &key)
{
    return QJsonDocument::fromJson(JsonRead::text(json, key).toUtf8()).object();
}

int readConversationType(const QJsonObject &json, const QString &key)
{
    return conversationTypeFromString(JsonRead::text(json, key));
}

QString conversationTypeText(int type)
{
    return conversationTypeToString(type);
}

int readMemberRole(const QJsonObject &json, const QString &key)
{
    return memberRoleFromString(JsonRead::text(json, key));
}

QString memberRoleText(int role)
{
    return memberRoleToString(role);
}

int readGroupRole(const QJsonObject &json, const QString &key)
{
    return groupRoleFromString(JsonRead::text(json, key));
}

QString groupRoleText(int role)
{
    return groupRoleToString(role);
}

QStringList splitIds(const QString &text)
{
    // "a,,b," gives "a" and "b"; without SkipEmptyParts an empty string would give one empty id.
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString joinIds(const QStringList &ids, bool trailingComma)
{
    QString text = ids.join(QLatin1Char(','));
    // Ids "a" and "b" give "a,b,", while an empty list stays an empty string instead of a lone
    // comma. splitIds reads both forms back alike.
    if (trailingComma && !ids.isEmpty())
        text += QLatin1Char(',');
    return text;
}

QSet<QString> readIdSet(const QJsonObject &json, const QString &key)
{
    const QStringList ids = splitIds(JsonRead::text(json, key));
    return QSet<QString>(ids.cbegin(), ids.cend());
}

QString joinIdSet(const QSet<QString> &ids, bool trailingComma)
{
    QStringList list(ids.cbegin(), ids.cend());
    // QSet iterates in no fixed order, so equal sets could otherwise give different texts.
    list.sort();
    return joinIds(list, trailingComma);
}

} // namespace ControlJson
