/*
 * Keeps the process-wide table of file-server name pairs and rewrites URLs with it. A new table,
 * given directly or as setting text, goes through setPairs, which checks it before it replaces the
 * current one. Readers take a copy under the read lock and work on that, so a change during a
 * rewrite does not affect it. The check refuses a table in which a replacement could form a
 * looked-for name again, so rewriting an already rewritten URL leaves it unchanged.
 */
#include "model/file/FileServerHostTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include <algorithm>

namespace {

const QString kSettingKey = QStringLiteral("FileServerHostTable");

// Deployment values: the file servers' public names and the names that serve them now.
const FileServerHostTable::HostPair kDefaultPairs[] = {
    {QStringLiteral("file.kelvaniplus.com"), QStringLiteral("fs1.kelvaniplus.com")},
    {QStringLiteral("file2.kelvaniplus.com"), QStringLiteral("fs2.kelvaniplus.com")},
    {QStringLiteral("upload.kelvaniplus.com"), QStringLiteral("fs3.kelvaniplus.com")},
    {QStringLiteral("static.kelvaniplus.com"), QStringLiteral("fs4.kelvaniplus.com")},
};

struct SharedTable {
    QReadWriteLock lock;
    QVector<FileServerHostTable::HostPair> pairs = FileServerHostTable::defaultPairs();
};

SharedTable &sharedTable()
{
    static SharedTable table;
    return table;
}

// Whether the looked-for name can appear in a text that holds the replacement: inside it,
// around it, or across either of its edges with the text beside it. Then a second rewrite
// would change what the first one wrote.
bool canMeetReplacement(const QString &lookedFor, const QString &replacement)
{
    if (replacement.contains(lookedFor) || lookedFor.contains(replacement))
        return true;
    const int longest = int(qMin(lookedFor.size(), replacement.size()));
    for (int overlap = 1; overlap < longest + 1; ++overlap) {
        // Looking for "ab.c" with the replacement "x.ab": at overlap 2 the replacement ends with
        // "ab", so a following ".c" in the text would complete the looked-for name.
        if (replacement.endsWith(lookedFor.left(overlap)) || replacement.startsWith(lookedFor.right(overlap)))
            return true;
    }
    return false;
}

} // namespace

QString FileServerHostTable::settingKey()
{
    return kSettingKey;
}

QVector<FileServerHostTable::HostPair> FileServerHostTable::defaultPairs()
{
    return QVector<HostPair>(std::begin(kDefaultPairs), std::end(kDefaultPairs));
}

QVector<FileServerHostTable::HostPair> FileServerHostTable::pairs()
{
    SharedTable &table = sharedTable();
    QReadLocker locker(&table.lock);
    // The vector is implicitly shared, so this copy is cheap, and the caller can loop over it with
    // the lock already released.
    return table.pairs;
}

bool FileServerHostTable::setPairs(const QVector<HostPair> &pairs)
{
    if (!isUsable(pairs))
        return false;
    SharedTable &table = sharedTable();
    QWriteLocker locker(&table.lock);
    table.pairs = pairs;
    return true;
}

void FileServerHostTable::resetToDefaults()
{
    // The defaults pass through the same check, and its result is not looked at here, so an edit
    // to them has to keep isUsable true or the previous table stays in force.
    setPairs(defaultPairs());
}

bool FileServerHostTable::isUsable(const QVector<HostPair> &pairs)
{
    if (pairs.isEmpty())
        return false;
    for (const HostPair &pair : pairs) {
        if (pair.first.isEmpty() || pair.second.isEmpty())
            return false;
        // Every looked-for name is tested against every replacement, its own included, since later
        // pairs also run over what earlier ones wrote.
        for (const HostPair &other : pairs) {
            if (canMeetReplacement(other.first, pair.second))
                return false;
        }
    }
    return true;
}

QString FileServerHostTable::toSettingText(const QVector<HostPair> &pairs)
{
    QJsonArray array;
    for (const HostPair &pair : pairs)
        array.append(QJsonArray{pair.first, pair.second});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool FileServerHostTable::fromSettingText(const QString &text, QVector<HostPair> *out)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return false;
    QVector<HostPair> parsed;
    for (const QJsonValue &entry : document.array()) {
        const QJsonArray pair = entry.toArray();
        // toArray gives an empty array for an entry that is no array, so the size test rejects
        // that too. One bad entry refuses the whole text.
        if (pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isString())
            return false;
        parsed.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    if (!isUsable(parsed))
        return false;
    *out = parsed;
    return true;
}

bool FileServerHostTable::applySetting(const QString &text)
{
    // An empty setting selects the defaults; other text that fails to parse or to pass the check
    // leaves the current table in force.
    if (text.isEmpty()) {
        resetToDefaults();
        return true;
    }
    QVector<HostPair> parsed;
    return fromSettingText(text, &parsed) && setPairs(parsed);
}

bool FileServerHostTable::isFileServerHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    const QVector<HostPair> table = pairs();
    return std::any_of(table.cbegin(), table.cend(), [&host](const HostPair &pair) {
        return host.compare(pair.first, Qt::CaseInsensitive) == 0 || host.compare(pair.second, Qt::CaseInsensitive) == 0;
    });
}

QString FileServerHostTable::rewrite(const QString &url)
{
    QString result = url;
    // A const copy: looping over the returned vector itself would detach it from the table.
    const QVector<HostPair> table = pairs();
    // This is plain text replacement: it changes a name anywhere in the URL, not just in the host,
    // and only in the exact case, while isFileServerHost ignores case. Pairs run in table order,
    // which matters when one looked-for name contains another.
    for (const HostPair &pair : table)
        result.replace(pair.first, pair.second, Qt::CaseSensitive);
    return result;
}

QString rewriteFileServerUrl(const QString &url)
{
    return FileServerHostTable::rewrite(url);
}
