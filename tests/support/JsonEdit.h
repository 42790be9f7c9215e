#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace TestSupport {

// The object with key set to value; an undefined value leaves the key out.
inline QJsonObject withValue(QJsonObject json, const QString &key, const QJsonValue &value)
{
    json.remove(key);
    if (!value.isUndefined())
        json.insert(key, value);
    return json;
}

} // namespace TestSupport
