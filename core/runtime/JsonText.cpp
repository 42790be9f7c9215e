/*
 * Wraps the array or object in a QJsonDocument, which does the serialising, and converts its UTF-8
 * bytes to a QString.
 */
#include "runtime/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString jsonValueToCompactString(const QJsonValue &value)
{
    QJsonDocument document;
    if (value.isArray())
        document.setArray(value.toArray());
    else if (value.isObject())
        document.setObject(value.toObject());
    else
        return QString();
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
