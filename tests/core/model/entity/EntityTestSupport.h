#pragma once

#include "model/file/FileServerHostTable.h"
#include "support/JsonEdit.h"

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

using TestSupport::withValue;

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
