#include "runtime/LevelDbStore.h"

#include "platform/PrivatePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <leveldb/db.h>
#include <leveldb/filter_policy.h>

#include <cstring>

namespace {

const char kDataKey[] = "data";
const char kTypeKey[] = "type";
const char kPrimitiveWord[] = "primitive";
const char kByteArrayWord[] = "bytearray";
const char kPrefix[] = "{\"data\":\"";
const char kPrimitiveSuffix[] = "\",\"type\":\"primitive\"}";
const char kByteArraySuffix[] = "\",\"type\":\"bytearray\"}";

leveldb::Slice slice(const QByteArray &bytes)
{
    return leveldb::Slice(bytes.constData(), size_t(bytes.size()));
}

// Printable ASCII other than the quote and the backslash appears unchanged in compact JSON,
// so such text (every Base64 value) is wrapped and unwrapped without the JSON machinery.
bool needsNoEscaping(const QByteArray &text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Whether the wrapper's "data" text between the fixed prefix and suffix is a whole JSON
// string as it stands: it would end early at a quote, and a backslash starts an escape.
bool isUnescapedString(const char *text, size_t size)
{
    return !std::memchr(text, '"', size) && !std::memchr(text, '\\', size);
}

// Record keys are digests, spread evenly over the key space, so every table file covers
// nearly all of it: without a filter a read searches each newer file before the one that
// holds the record. Ten bits a key keep the false hits near one in a hundred. Tables
// written without filters (by older versions) are read as before.
const leveldb::FilterPolicy *bloomFilter()
{
    static const std::unique_ptr<const leveldb::FilterPolicy> policy(leveldb::NewBloomFilterPolicy(10));
    return policy.get();
}

} // namespace

LevelDbStore::LevelDbStore() = default;

LevelDbStore::~LevelDbStore() = default;

void LevelDbStore::setFilePath(const QString &path)
{
    if (path != m_path)
        close();
    m_path = path;
}

bool LevelDbStore::open()
{
    m_openFoundDamage = false;
    if (m_db)
        return true;
    if (m_path.isEmpty() || !PrivatePaths::makeFolder(m_path))
        return false;
    leveldb::Options options;
    options.create_if_missing = true;
    options.reuse_logs = true;
    options.filter_policy = bloomFilter();
    leveldb::DB *db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options, QFile::encodeName(m_path).toStdString(), &db);
    if (!status.ok()) {
        m_openFoundDamage = status.IsCorruption();
        return false;
    }
    m_db.reset(db);
    return true;
}

void LevelDbStore::close()
{
    m_db.reset();
}

QByteArray LevelDbStore::value(const QByteArray &key, const QByteArray &defaultValue) const
{
    if (!m_db)
        return defaultValue;
    std::string stored;
    if (!m_db->Get(leveldb::ReadOptions(), slice(key), &stored).ok())
        return defaultValue;
    bool ok = false;
    // Read in place: the text is copied out once, not the whole record first.
    const QByteArray text = decodeValue(QByteArray::fromRawData(stored.data(), int(stored.size())), &ok);
    return ok ? text : defaultValue;
}

bool LevelDbStore::contains(const QByteArray &key) const
{
    std::string stored;
    return m_db && m_db->Get(leveldb::ReadOptions(), slice(key), &stored).ok();
}

bool LevelDbStore::isEmpty() const
{
    if (!m_db)
        return false;
    const std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(leveldb::ReadOptions()));
    it->SeekToFirst();
    return !it->Valid() && it->status().ok();
}

bool LevelDbStore::put(const QByteArray &key, const QByteArray &text, ValueType type)
{
    if (!m_db)
        return false;
    const QByteArray encoded = encodeValue(text, type);
    std::string stored;
    if (m_db->Get(leveldb::ReadOptions(), slice(key), &stored).ok()
        && stored.size() == size_t(encoded.size())
        && stored.compare(0, stored.size(), encoded.constData(), stored.size()) == 0)
        return true;
    return m_db->Put(leveldb::WriteOptions(), slice(key), slice(encoded)).ok();
}

bool LevelDbStore::remove(const QByteArray &key)
{
    return m_db && m_db->Delete(leveldb::WriteOptions(), slice(key)).ok();
}

bool LevelDbStore::destroy(const QString &path)
{
    if (path == m_path) {
        close();
        m_path.clear();
    }
    const bool destroyed = leveldb::DestroyDB(QFile::encodeName(path).toStdString(),
                                              leveldb::Options()).ok();
    // leveldb leaves the folder when something else is in it; only an empty one goes.
    QDir().rmdir(path);
    return destroyed;
}

bool LevelDbStore::repair(const QString &path)
{
    return leveldb::RepairDB(QFile::encodeName(path).toStdString(), leveldb::Options()).ok();
}

QByteArray LevelDbStore::encodeValue(const QByteArray &text, ValueType type)
{
    const QByteArray data = type == ByteArray && text.contains('\0') ? text.left(text.indexOf('\0'))
                                                                      : text;
    if (needsNoEscaping(data)) {
        const char *suffix = type == ByteArray ? kByteArraySuffix : kPrimitiveSuffix;
        return kPrefix + data + suffix;
    }
    const QJsonObject wrapper{
        {QLatin1String(kDataKey), QString::fromUtf8(data)},
        {QLatin1String(kTypeKey), QLatin1String(type == ByteArray ? kByteArrayWord : kPrimitiveWord)},
    };
    return QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
}

QByteArray LevelDbStore::decodeValue(const QByteArray &stored, bool *ok)
{
    if (ok)
        *ok = true;
    for (const char *suffix : {kPrimitiveSuffix, kByteArraySuffix}) {
        if (stored.startsWith(kPrefix) && stored.endsWith(suffix)) {
            const int start = int(sizeof(kPrefix) - 1);
            const int length = stored.size() - start - int(qstrlen(suffix));
            // A prefix and suffix that share the quote between them leave no text at all.
            if (length >= 0 && isUnescapedString(stored.constData() + start, size_t(length)))
                return QByteArray(stored.constData() + start, length);
        }
    }
    const QJsonDocument document = QJsonDocument::fromJson(stored);
    const QJsonValue data = document.object().value(QLatin1String(kDataKey));
    if (!document.isObject() || !data.isString()) {
        if (ok)
            *ok = false;
        return QByteArray();
    }
    return data.toString().toUtf8();
}
