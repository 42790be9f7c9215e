#include "runtime/DataBase.h"

#include "platform/Logger.h"
#include "runtime/Base64.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/ParallelChunks.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

const char kIndexKey[] = "index";
const char kDataSubfolder[] = "Data/";
const char kTrue[] = "true";
const char kFalse[] = "false";
// Marks a database whose plain keys were hashed (a record of the hashed mode itself).
const char kKeysHashedMarker[] = "keysHashed";
// Marks a database whose hashed records were copied into fresh files, which never held a
// plain key.
const char kKeysRewrittenMarker[] = "keysHashedIntoFreshFiles";
constexpr int kHashedKeyBytes = 64;
// Records one worker prepares at the least: fewer are prepared by the caller alone.
constexpr int kSmallestParallelRun = 128;
const int kIndexSize = 32;
const int kKeyMaterialSize = 16;

// Compact JSON is UTF-8 as it stands (a lone surrogate is written escaped), so it is stored
// without a trip through UTF-16.
QByteArray jsonText(const QJsonDocument &document)
{
    return document.toJson(QJsonDocument::Compact);
}

// Strict UTF-8 in one pass (no overlong forms, surrogates or code points past U+10FFFF):
// everything a put writes passes, random bytes almost never do. Runs of ASCII, most of any
// record, are passed over eight bytes at a time.
bool isUtf8(const QByteArray &text)
{
    const auto *byte = reinterpret_cast<const uchar *>(text.constData());
    const uchar *const end = byte + text.size();
    while (byte < end) {
        quint64 eight;
        if (end - byte >= qsizetype(sizeof eight)) {
            std::memcpy(&eight, byte, sizeof eight);
            if ((eight & 0x8080808080808080ULL) == 0) {
                byte += sizeof eight;
                continue;
            }
        }
        const uchar lead = *byte++;
        if (lead < 0x80)
            continue;
        int following = 0;
        uint codePoint = 0;
        uint smallest = 0;
        if ((lead & 0xe0) == 0xc0) {
            following = 1, codePoint = lead & 0x1fu, smallest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            following = 2, codePoint = lead & 0x0fu, smallest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            following = 3, codePoint = lead & 0x07u, smallest = 0x10000;
        } else {
            return false;
        }
        if (end - byte < following)
            return false;
        for (int i = 0; i < following; ++i, ++byte) {
            if ((*byte & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*byte & 0x3fu);
        }
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
    }
    return true;
}

} // namespace

DataBase::DataBase() = default;

QString DataBase::dataFolder()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return locations.isEmpty() ? QString() : locations.first();
}

QString DataBase::databasePath(const QString &name, bool withMachineGuid)
{
    const QString bound = withMachineGuid ? name + MachineGuidProvider::getMachineGuid() : name;
    const QByteArray digest = CryptoHelper::hash(bound.toUtf8(), CryptoHelper::SHA1).toHex();
    return dataFolder() + QLatin1Char('/') + QLatin1String(kDataSubfolder) + QString::fromLatin1(digest);
}

void DataBase::setDBName(const QString &name, bool withMachineGuid)
{
    const QString path = databasePath(name, withMachineGuid);
    m_database.setFilePath(path);
    m_database.open();
    m_repaired = false;
    if (!m_database.isOpened() && m_database.openFoundDamage()) {
        KLOG(Logger::Warning, QStringLiteral("database files damaged, repairing them: ") + path);
        if (LevelDbStore::repair(path)) {
            m_database.open();
            m_repaired = m_database.isOpened();
        }
    }
    m_damaged = !m_database.isOpened() && m_database.openFoundDamage();
    loadIndex(withMachineGuid);
    m_keyMode = HashedKeys;
}

bool DataBase::isOpened() const
{
    return m_database.isOpened();
}

void DataBase::close()
{
    m_database.close();
}

void DataBase::setKeyMode(int mode)
{
    m_keyMode = mode;
}

int DataBase::keyMode() const
{
    return m_keyMode;
}

// Every value depends on the index: a new one is made only for a database without records.
// A database whose index is missing or malformed beside other records is damaged; it is
// closed and left as it is, so that nothing stored in it is lost for good.
void DataBase::loadIndex(bool withMachineGuid)
{
    m_key.clear();
    m_iv.clear();
    if (!m_database.isOpened())
        return;
    if (m_database.isEmpty()) {
        createIndex(withMachineGuid);
        return;
    }
    const QByteArray::FromBase64Result index = QByteArray::fromBase64Encoding(
            m_database.value(kIndexKey), QByteArray::AbortOnBase64DecodingErrors);
    if (!index || index.decoded.size() != kIndexSize) {
        KLOG(Logger::Warning, QStringLiteral("database damaged, its index record is missing or "
                                             "malformed; left closed: ") + m_database.filePath());
        m_database.close();
        m_damaged = true;
        return;
    }
    deriveKeys(index.decoded, withMachineGuid);
}

void DataBase::createIndex(bool withMachineGuid)
{
    // Key material: from the system's secure source, never a seeded generator.
    QByteArray index(kIndexSize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(index.data()),
                                          kIndexSize / int(sizeof(quint32)));
    m_database.put(kIndexKey, Base64::encode(index), LevelDbStore::ByteArray);
    deriveKeys(index, withMachineGuid);
}

void DataBase::deriveKeys(const QByteArray &index, bool withMachineGuid)
{
    QByteArray material = index;
    if (withMachineGuid)
        material += MachineGuidProvider::getMachineGuid().toUtf8();
    m_key = CryptoHelper::hash(material, CryptoHelper::SHA256).left(kKeyMaterialSize);
    m_iv = CryptoHelper::hash(material, CryptoHelper::SHA512).left(kKeyMaterialSize);
}

QByteArray DataBase::hashKey(const QString &key) const
{
    if (m_keyMode != HashedKeys)
        return key.toUtf8();
    return Base64::encode(CryptoHelper::hash(key.toUtf8(), CryptoHelper::SHA512));
}

bool DataBase::isHashedKey(const QByteArray &recordKey)
{
    const QByteArray::FromBase64Result digest =
            QByteArray::fromBase64Encoding(recordKey, QByteArray::AbortOnBase64DecodingErrors);
    return digest && digest.decoded.size() == kHashedKeyBytes && Base64::encode(digest.decoded) == recordKey;
}

bool DataBase::hashPlainKeys()
{
    m_keyMode = HashedKeys;
    if (!isOpened())
        return false;
    bool done = false;
    if (getBool(QLatin1String(kKeysRewrittenMarker), done) && done)
        return true;
    // Earlier versions moved the records in place, which can leave plain keys in the store's
    // files for good (the manifest keeps the first and last keys of tables and where
    // compactions stood): the records go into a fresh copy whose files never held one. The
    // index keeps its plain key in every mode; a record already hashed stays as it is.
    bool movedInPlace = false;
    getBool(QLatin1String(kKeysHashedMarker), movedInPlace);
    const bool rewritten = m_database.rewrite([this](const QByteArray &key) {
        if (key == kIndexKey || isHashedKey(key))
            return QByteArray();
        return hashKey(QString::fromUtf8(key));
    });
    if (!rewritten) {
        KLOG(Logger::Warning, QStringLiteral("database keys could not be hashed: ") + m_database.filePath());
        if (!isOpened() || !movedInPlace) {
            m_keyMode = PlainKeys;
            return false;
        }
        // Hashed already: only the old files are left for a later start to replace.
        return true;
    }
    // The first marker tells earlier versions that the keys were moved.
    return putBool(QLatin1String(kKeysHashedMarker), true) && putBool(QLatin1String(kKeysRewrittenMarker), true);
}

bool DataBase::isReservedKey(const QByteArray &recordKey) const
{
    // Overwriting or removing the index record would make every value unreadable.
    return recordKey == kIndexKey;
}

bool DataBase::putString(const QString &key, const QString &value)
{
    return putText(key, value.toUtf8());
}

bool DataBase::putText(const QString &key, const QByteArray &utf8)
{
    const QByteArray recordKey = hashKey(key);
    if (isReservedKey(recordKey))
        return false;
    const QByteArray stored = storedForm(utf8);
    return m_database.putIfChanged(recordKey, stored);
}

QByteArray DataBase::storedForm(const QByteArray &utf8) const
{
    return Base64::encode(CryptoHelper::encrypt(utf8, m_key, m_iv, CryptoHelper::AES128CBC));
}

bool DataBase::putBool(const QString &key, bool value)
{
    return putString(key, QLatin1String(value ? kTrue : kFalse));
}

bool DataBase::putInt(const QString &key, int value)
{
    return putString(key, QString::number(value));
}

bool DataBase::putDouble(const QString &key, double value)
{
    return putString(key, QString::number(value, 'g', 6));
}

bool DataBase::putFloat(const QString &key, float value)
{
    return putString(key, QString::number(double(value), 'g', 6));
}

bool DataBase::putLong(const QString &key, long value)
{
    return putString(key, QString::number(value));
}

bool DataBase::putLongLong(const QString &key, qint64 value)
{
    return putString(key, QString::number(value));
}

bool DataBase::putByteArray(const QString &key, const QByteArray &value)
{
    return putString(key, QString::fromLatin1(value.toHex()));
}

bool DataBase::putJsonObject(const QString &key, const QJsonObject &value)
{
    return putText(key, jsonText(QJsonDocument(value)));
}

bool DataBase::putJsonArray(const QString &key, const QJsonArray &value)
{
    return putText(key, jsonText(QJsonDocument(value)));
}

bool DataBase::putJsonObjects(const QVector<QPair<QString, QJsonObject>> &records)
{
    QVector<QPair<QByteArray, QByteArray>> stored(records.size());
    QPair<QByteArray, QByteArray> *out = stored.data();
    // Digest, JSON text and cipher of each record are its own: made side by side.
    std::atomic<bool> reserved(false);
    ParallelChunks::forEach(records.size(), kSmallestParallelRun, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            out[i].first = hashKey(records.at(i).first);
            if (isReservedKey(out[i].first))
                reserved = true;
            out[i].second = storedForm(jsonText(QJsonDocument(records.at(i).second)));
        }
    });
    return !reserved && m_database.putAll(stored);
}

bool DataBase::write(const DataBaseBatch &batch)
{
    QVector<QPair<QByteArray, QByteArray>> stored;
    QList<QByteArray> removed;
    for (const DataBaseBatch::Step &step : batch.steps()) {
        const QByteArray recordKey = hashKey(step.key);
        if (isReservedKey(recordKey))
            return false;
        switch (step.kind) {
        case DataBaseBatch::Kind::Text:
            stored.append({recordKey, storedForm(step.text.toUtf8())});
            break;
        case DataBaseBatch::Kind::Json:
            stored.append({recordKey, storedForm(jsonText(QJsonDocument(step.object)))});
            break;
        case DataBaseBatch::Kind::Removal:
            removed.append(recordKey);
            break;
        }
    }
    return m_database.write(stored, removed);
}

bool DataBase::getText(const QString &key, QByteArray &utf8) const
{
    // In plain key mode a caller's key may name the index record, which is no value of theirs.
    const QByteArray recordKey = hashKey(key);
    if (isReservedKey(recordKey))
        return false;
    return decryptText(m_database.value(recordKey), key, utf8);
}

bool DataBase::decryptText(const QByteArray &stored, const QString &name, QByteArray &utf8) const
{
    if (stored.isEmpty())
        return false;
    // The stored form has no checksum; what can be told cheaply from garbage is refused:
    // a cipher text of broken blocks, or a plain text that is no UTF-8.
    QByteArray cipher = Base64::decode(stored);
    if (cipher.isEmpty() || cipher.size() % CryptoHelper::kBlockSize != 0) {
        KLOG(Logger::Warning, QStringLiteral("stored value damaged, not whole blocks: ") + name);
        return false;
    }
    QByteArray plain = CryptoHelper::decrypt(std::move(cipher), m_key, m_iv, CryptoHelper::AES128CBC);
    if (const void *zero = std::memchr(plain.constData(), 0, size_t(plain.size())))
        plain.truncate(int(static_cast<const char *>(zero) - plain.constData()));
    if (!isUtf8(plain)) {
        KLOG(Logger::Warning, QStringLiteral("stored value damaged, not UTF-8 text: ") + name);
        return false;
    }
    utf8 = plain;
    return true;
}

QByteArray DataBase::sealed(const QString &text) const
{
    return isOpened() ? storedForm(text.toUtf8()) : QByteArray();
}

bool DataBase::unsealed(const QByteArray &stored, QString &text) const
{
    QByteArray utf8;
    if (!isOpened() || !decryptText(stored, QStringLiteral("a record kept beside the database"), utf8))
        return false;
    text = QString::fromUtf8(utf8);
    return true;
}

QStringList DataBase::allStrings() const
{
    QStringList texts;
    const QList<QByteArray> keys = m_database.keys();
    for (const QByteArray &recordKey : keys) {
        QByteArray utf8;
        if (!isReservedKey(recordKey) && decryptText(m_database.value(recordKey), QString::fromUtf8(recordKey), utf8))
            texts.append(QString::fromUtf8(utf8));
    }
    return texts;
}

bool DataBase::getString(const QString &key, QString &value) const
{
    QByteArray utf8;
    if (!getText(key, utf8))
        return false;
    value = QString::fromUtf8(utf8);
    return true;
}

template <typename T, typename Convert>
bool DataBase::getConverted(const QString &key, T &value, Convert convert) const
{
    QString text;
    if (!getString(key, text))
        return false;
    bool ok = false;
    const T converted = convert(text, &ok);
    value = ok ? converted : T();
    return true;
}

bool DataBase::getBool(const QString &key, bool &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) {
        *ok = true;
        return text == QLatin1String(kTrue);
    });
}

bool DataBase::getInt(const QString &key, int &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) { return text.toInt(ok); });
}

bool DataBase::getDouble(const QString &key, double &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) { return text.toDouble(ok); });
}

bool DataBase::getFloat(const QString &key, float &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) { return text.toFloat(ok); });
}

bool DataBase::getLong(const QString &key, long &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) { return text.toLong(ok); });
}

bool DataBase::getLongLong(const QString &key, qint64 &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) { return text.toLongLong(ok); });
}

bool DataBase::getByteArray(const QString &key, QByteArray &value) const
{
    return getConverted(key, value, [](const QString &text, bool *ok) {
        *ok = true;
        return QByteArray::fromHex(text.toLatin1());
    });
}

bool DataBase::getJson(const QString &key, QJsonDocument &document) const
{
    QByteArray utf8;
    if (!getText(key, utf8))
        return false;
    document = QJsonDocument::fromJson(utf8);
    return true;
}

bool DataBase::getJsonObject(const QString &key, QJsonObject &value) const
{
    QJsonDocument document;
    if (!getJson(key, document) || !document.isObject())
        return false;
    value = document.object();
    return true;
}

bool DataBase::getJsonArray(const QString &key, QJsonArray &value) const
{
    QJsonDocument document;
    if (!getJson(key, document) || !document.isArray())
        return false;
    value = document.array();
    return true;
}

bool DataBase::contains(const QString &key) const
{
    const QByteArray recordKey = hashKey(key);
    return !isReservedKey(recordKey) && m_database.contains(recordKey);
}

bool DataBase::holdsRecords() const
{
    const QList<QByteArray> keys = m_database.keys();
    // A listing cut short by a damaged block had records beyond it.
    return m_database.readFoundDamage()
           || std::any_of(keys.cbegin(), keys.cend(), [this](const QByteArray &key) { return !isReservedKey(key); });
}

bool DataBase::removeKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    const QByteArray recordKey = hashKey(key);
    if (isReservedKey(recordKey) || !m_database.contains(recordKey))
        return false;
    return m_database.remove(recordKey);
}

void DataBase::remove(const QString &name)
{
    const QString path = name.isEmpty() ? m_database.filePath() : databasePath(name, true);
    if (path.isEmpty())
        return;
    m_database.close();
    m_database.destroy(path);
}
