#pragma once

#include "files/FileServerHostTable.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace EntityTest {

// A URL on a file-server host that the built-in table rewrites, and the same URL rewritten.
inline QString servedUrl(const QString &path)
{
    return QStringLiteral("https://") + FileServerHostTable::defaultPairs().first().first + path;
}

inline QString rewrittenUrl(const QString &path)
{
    return QStringLiteral("https://") + FileServerHostTable::defaultPairs().first().second
            + path;
}

// The object with key set to value; an undefined value leaves the key out.
inline QJsonObject withValue(QJsonObject json, const QString &key, const QJsonValue &value)
{
    json.remove(key);
    if (!value.isUndefined())
        json.insert(key, value);
    return json;
}

// While it lives, no built-in host is rewritten: getters then show what a record holds.
class StoredUrlView
{
public:
    StoredUrlView()
    {
        FileServerHostTable::setPairs({{QStringLiteral("unused.invalid"),
                                        QStringLiteral("other.invalid")}});
    }
    ~StoredUrlView() { FileServerHostTable::resetToDefaults(); }
    StoredUrlView(const StoredUrlView &) = delete;
    StoredUrlView &operator=(const StoredUrlView &) = delete;
};

} // namespace EntityTest
