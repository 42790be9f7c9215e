#include "runtime/DataBase.h"
#include "runtime/LevelDbStore.h"
#include "runtime/MachineGuidProvider.h"
#include "runtime/StorageHealth.h"
#include "support/FullDisk.h"
#include "support/FullWriteBuffer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <leveldb/db.h>

#include <signal.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// With the fixture machine id the GUID, and so every derived key, is known in advance.
const char kFixtureGuid[] = "ba12788a918772d481bb11b5ecc8e5fd07ed6b83";
// The 32 bytes 0x00..0x1f as an index record, the SHA-512 record key of "greeting", and
// "hello" under the key and IV derived from that index and the fixture GUID, all computed
// with the openssl command line.
const char kKnownIndex[] = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";
const char kGreetingKey[] =
    "8MD4G0O/o/UtDagqz46y9HKsYcz6oYxXPwaolJPtA4gq+Yjpm/E9RoAhjldjQkuFRgzwFW3zL3HHIJ7wVSIbKQ==";
const char kHelloCipher[] = "uzC7MkGBiE9xni1XLJC1XQ==";

QString sha1Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Reads the database folder with leveldb itself, bypassing every layer of ours.
QMap<QByteArray, QByteArray> rawRecords(const QString &path)
{
    QMap<QByteArray, QByteArray> records;
    leveldb::DB *db = nullptr;
    if (!leveldb::DB::Open(leveldb::Options(), QFile::encodeName(path).toStdString(), &db).ok())
        return records;
    std::unique_ptr<leveldb::DB> owner(db);
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next())
        records.insert(QByteArray::fromStdString(it->key().ToString()),
                       QByteArray::fromStdString(it->value().ToString()));
    return records;
}

qint64 folderSize(const QString &path)
{
    qint64 size = 0;
    for (const QFileInfo &info : QDir(path).entryInfoList(QDir::Files))
        size += info.size();
    return size;
}

QByteArray primitive(const QByteArray &text)
{
    return "{\"data\":\"" + text + "\",\"type\":\"primitive\"}";
}

// Writes the fixture database's records as they would be on disk: the index record (none
// when null) and the "greeting" record.
bool writeFixture(const QByteArray &index, const QByteArray &greeting)
{
    LevelDbStore store;
    store.setFilePath(DataBase::databasePath("fixture", true));
    return store.open() && (index.isNull() || store.put("index", index, LevelDbStore::ByteArray))
           && store.put(kGreetingKey, greeting);
}

// Set in a child of the kill test: it hashes the keys of the legacy store and says when it
// starts and ends.
const char kRewritingChild[] = "KELVANI_DB_REWRITING_CHILD";
const char kReady[] = "ready";
const char kDone[] = "done";
const char kLegacyName[] = "legacy";

QString legacyKey(int n)
{
    return QStringLiteral("https://files.example/f%1.png").arg(n);
}

QString legacyValue(int n)
{
    return QString(1024, QLatin1Char('a' + n % 26)) + QString::number(n);
}

// A store as versions before the key hashing wrote it: plain keys, past the first `hashed`
// records, and through leveldb's write buffer into tables when there are many.
void writeLegacyStore(int records, int hashed = 0)
{
    DataBase db;
    db.setDBName(kLegacyName);
    for (int n = 0; n < records; ++n) {
        db.setKeyMode(n < hashed ? DataBase::HashedKeys : DataBase::PlainKeys);
        QVERIFY(db.putString(legacyKey(n), legacyValue(n)));
    }
}

// Whether any file under the data folder holds the bytes.
QString fileHolding(const QByteArray &bytes)
{
    QDirIterator it(DataBase::dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            return file.fileName();
    }
    return QString();
}

// The folders beside the stores in the data folder's "Data".
QStringList storeFolders()
{
    return QDir(DataBase::dataFolder() + "/Data").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

bool copyFolder(const QString &from, const QString &to, bool half = false)
{
    if (!QDir().mkpath(to))
        return false;
    const QStringList names = QDir(from).entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < names.size(); i += half ? 2 : 1) {
        if (!QFile::copy(from + '/' + names.at(i), to + '/' + names.at(i)))
            return false;
    }
    return true;
}

// What the next start makes of the legacy store: every record read by its hashed key with
// its value, no plain key in any file, and nothing left beside the store.
void checkLegacyStoreHashed(int records)
{
    {
        DataBase db;
        db.setDBName(kLegacyName);
        QVERIFY(db.hashPlainKeys());
        for (int n = 0; n < records; ++n) {
            QString read;
            QVERIFY2(db.getString(legacyKey(n), read), qPrintable(legacyKey(n)));
            QCOMPARE(read, legacyValue(n));
        }
    }
    const QString holding = fileHolding("https://files.example/");
    QVERIFY2(holding.isEmpty(), qPrintable(holding));
    QCOMPARE(storeFolders(), QStringList{QFileInfo(DataBase::databasePath(kLegacyName, true)).fileName()});
}

// The child of hashingSurvivesKills.
int rewritingChild()
{
    MachineGuidProvider::setMachineIdPath(TestSupport::dataDir() + "/fixtures/machine-id");
    DataBase db;
    db.setDBName(kLegacyName);
    std::printf("%s\n", kReady);
    std::fflush(stdout);
    db.hashPlainKeys();
    std::printf("%s\n", kDone);
    std::fflush(stdout);
    _exit(0);
}

template <typename T>
QVariant readAs(const DataBase &db, bool (DataBase::*get)(const QString &, T &) const, T initial,
                bool *result)
{
    T value = initial;
    *result = (db.*get)("k", value);
    return QVariant::fromValue(value);
}

} // namespace

class tst_DataBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void folderIsNamedAfterNameAndMachine();
    void newDatabaseHoldsOnlyItsIndex();
    void everyTypeSurvivesReopening();
    void storedTextsConvert_data();
    void storedTextsConvert();
    void storedFormIsByteExact();
    void knownIndexReadsFixtureValues();
    void missingAndRemovedKeys();
    void equalPutWritesNothing_data();
    void equalPutWritesNothing();
    void damagedIndexIsNeverReplaced_data();
    void damagedIndexIsNeverReplaced();
    void damagedValuesAreRefused_data();
    void damagedValuesAreRefused();
    void storedWrappersDecode_data();
    void storedWrappersDecode();
    void plainKeysAndTheIndexRecord();
    void plainKeysAreHashedOnce_data();
    void plainKeysAreHashedOnce();
    void keysMovedInPlaceGetFreshFiles();
    void hashingCutShortIsSettled_data();
    void hashingCutShortIsSettled();
    void hashingSurvivesKills();
    void unreadableDatabaseStaysClosed_data();
    void unreadableDatabaseStaysClosed();
    void damagedManifestIsRepaired();
    void databaseHeldElsewhereIsLeftAlone();
    void removeDeletesTheFolder();
    void storeFilesAreTheOwnersOnly();
    void writesAfterAFullDiskSurviveReopening();
    void storeOpenedOnAFullDiskReadsAndWritesAgain_data();
    void storeOpenedOnAFullDiskReadsAndWritesAgain();
    void logsThatMustBeWrittenOutOpenOnAFullDisk_data();
    void logsThatMustBeWrittenOutOpenOnAFullDisk();
    void writtenBuffersAreGivenBack_data();
    void writtenBuffersAreGivenBack();
    void openStoresHoldLittle_data();
    void openStoresHoldLittle();
};

void tst_DataBase::initTestCase()
{
    MachineGuidProvider::setMachineIdPath(TestSupport::dataDir() + "/fixtures/machine-id");
    QCOMPARE(MachineGuidProvider::getMachineGuid(), QString(kFixtureGuid));
}

void tst_DataBase::cleanup()
{
    QDir(DataBase::dataFolder()).removeRecursively();
    // A full-disk test that failed half-way leaves no full state to the tests after it.
    if (StorageHealth::isFull())
        StorageHealth::probe(DataBase::dataFolder());
}

void tst_DataBase::folderIsNamedAfterNameAndMachine()
{
    const QString dataFolder = DataBase::dataFolder();
    QVERIFY(dataFolder.startsWith(QDir::homePath()) || dataFolder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    const QString bound = dataFolder + "/Data/" + sha1Hex(QString("settingsDataBase") + kFixtureGuid);
    QCOMPARE(DataBase::databasePath("settingsDataBase", true), bound);
    QCOMPARE(DataBase::databasePath("settingsDataBase", false), dataFolder + "/Data/" + sha1Hex("settingsDataBase"));

    QVERIFY(!QFileInfo::exists(dataFolder));
    DataBase db;
    db.setDBName("settingsDataBase");
    QVERIFY(db.isOpened());
    QCOMPARE(db.keyMode(), int(DataBase::HashedKeys));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &folder : {dataFolder, dataFolder + "/Data", bound}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
    }
}

void tst_DataBase::newDatabaseHoldsOnlyItsIndex()
{
    {
        DataBase db;
        db.setDBName("contactManagerDB");
    }
    const auto records = rawRecords(DataBase::databasePath("contactManagerDB", true));
    QCOMPARE(records.keys(), QList<QByteArray>{"index"});
    const QRegularExpression form("^\\{\"data\":\"([A-Za-z0-9+/]{43}=)\",\"type\":\"bytearray\"\\}$");
    const auto match = form.match(QString::fromUtf8(records.value("index")));
    QVERIFY2(match.hasMatch(), records.value("index").constData());
    QCOMPARE(QByteArray::fromBase64(match.captured(1).toLatin1()).size(), 32);

    // Another database draws another index.
    DataBase other;
    other.setDBName("chatManagerDB");
    other.close();
    QVERIFY(rawRecords(DataBase::databasePath("chatManagerDB", true)).value("index") != records.value("index"));
}

void tst_DataBase::everyTypeSurvivesReopening()
{
    const QJsonObject object{{"a", 1}, {"b", QJsonArray{"x", true}}};
    const QJsonArray array{1, "two", QJsonObject{{"three", 3}}};
    const QByteArray bytes = QByteArray::fromHex("00ff10");
    const QString text = QString::fromUtf8("سلام \xF0\x9F\x98\x80 \"quoted\" \\ \n");
    {
        DataBase db;
        db.setDBName("roundTrip");
        QVERIFY(db.putString("string", text));
        QVERIFY(db.putBool("bool", true));
        QVERIFY(db.putInt("int", -2147483647 - 1));
        QVERIFY(db.putDouble("double", -0.000125));
        QVERIFY(db.putFloat("float", 2.5f));
        QVERIFY(db.putLong("long", 9007199254740993L));
        QVERIFY(db.putLongLong("longlong", Q_INT64_C(-9223372036854775807) - 1));
        QVERIFY(db.putByteArray("bytes", bytes));
        QVERIFY(db.putJsonObject("object", object));
        QVERIFY(db.putJsonArray("array", array));
        db.close();
        QVERIFY(!db.putInt("int", 1));
    }
    DataBase db;
    db.setDBName("roundTrip");
    QString readText;
    bool readBool = false;
    int readInt = 0;
    double readDouble = 0;
    float readFloat = 0;
    long readLong = 0;
    qint64 readLongLong = 0;
    QByteArray readBytes;
    QJsonObject readObject;
    QJsonArray readArray;
    QVERIFY(db.getString("string", readText));
    QCOMPARE(readText, text);
    QVERIFY(db.getBool("bool", readBool));
    QCOMPARE(readBool, true);
    QVERIFY(db.getInt("int", readInt));
    QCOMPARE(readInt, -2147483647 - 1);
    QVERIFY(db.getDouble("double", readDouble));
    QCOMPARE(readDouble, -0.000125);
    QVERIFY(db.getFloat("float", readFloat));
    QCOMPARE(readFloat, 2.5f);
    QVERIFY(db.getLong("long", readLong));
    QCOMPARE(readLong, 9007199254740993L);
    QVERIFY(db.getLongLong("longlong", readLongLong));
    QCOMPARE(readLongLong, Q_INT64_C(-9223372036854775807) - 1);
    QVERIFY(db.getByteArray("bytes", readBytes));
    QCOMPARE(readBytes, bytes);
    QVERIFY(db.getJsonObject("object", readObject));
    QCOMPARE(readObject, object);
    QVERIFY(db.getJsonArray("array", readArray));
    QCOMPARE(readArray, array);
}

void tst_DataBase::storedTextsConvert_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("yes is no boolean") << "yes" << "bool" << true << QVariant(false);
    QTest::newRow("false") << "false" << "bool" << true << QVariant(false);
    QTest::newRow("true") << "true" << "bool" << true << QVariant(true);
    QTest::newRow("int from text") << "abc" << "int" << true << QVariant(0);
    QTest::newRow("int beyond 32 bits") << "4294967296" << "int" << true << QVariant(0);
    QTest::newRow("six significant digits") << "3.14159" << "double" << true << QVariant(3.14159);
    QTest::newRow("float out of range") << "1e300" << "float" << true << QVariant(0.0f);
    QTest::newRow("no group separators") << "1,000" << "longlong" << true << QVariant(qint64(0));
    QTest::newRow("hex skips junk") << "00zzff" << "bytes" << true << QVariant(QByteArray::fromHex("00ff"));
    QTest::newRow("array is no object") << "[1]" << "object" << false << QVariant(QJsonObject{{"kept", 1}});
    QTest::newRow("array") << "[1]" << "array" << true << QVariant(QJsonArray{1});
    QTest::newRow("broken json") << "{" << "array" << false << QVariant(QJsonArray{"kept"});
}

void tst_DataBase::storedTextsConvert()
{
    QFETCH(QString, stored);
    QFETCH(QString, type);
    QFETCH(bool, found);
    QFETCH(QVariant, readBack);
    DataBase db;
    db.setDBName("conversions");
    QVERIFY(db.putString("k", stored));

    // Each getter starts from a value that differs from what it should read back.
    using Reader = std::function<QVariant(const DataBase &, bool *)>;
    const bool otherBool = !readBack.toBool();
    const QHash<QString, Reader> readers{
        {"bool", [=](const DataBase &d, bool *r) { return readAs(d, &DataBase::getBool, otherBool, r); }},
        {"int", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getInt, 99, r); }},
        {"double", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getDouble, 99.0, r); }},
        {"float", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getFloat, 99.0f, r); }},
        {"longlong", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getLongLong, qint64(99), r); }},
        {"bytes", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getByteArray, QByteArray("old"), r); }},
        {"object", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getJsonObject, QJsonObject{{"kept", 1}}, r); }},
        {"array", [](const DataBase &d, bool *r) { return readAs(d, &DataBase::getJsonArray, QJsonArray{"kept"}, r); }},
    };
    bool result = false;
    const QVariant value = readers.value(type)(db, &result);
    QCOMPARE(result, found);
    QCOMPARE(value, readBack);
}

void tst_DataBase::storedFormIsByteExact()
{
    const QString path = DataBase::databasePath("format", true);
    {
        DataBase db;
        db.setDBName("format");
        QVERIFY(db.putString("empty", QString()));
        QVERIFY(db.putDouble("pi", 3.14159265));
        QVERIFY(db.putByteArray("bytes", QByteArray::fromHex("00ff")));
        QString empty("x");
        QVERIFY(db.getString("empty", empty));
        QVERIFY(empty.isEmpty());
        double pi = 0;
        QVERIFY(db.getDouble("pi", pi));
        QCOMPARE(pi, 3.14159);
    }
    const auto records = rawRecords(path);
    QCOMPARE(records.size(), 4);
    const QByteArray index = QByteArray::fromBase64(
        QJsonDocument::fromJson(records.value("index")).object().value("data").toString().toLatin1());
    const QByteArray material = index + QByteArray(kFixtureGuid);
    const QByteArray key = QCryptographicHash::hash(material, QCryptographicHash::Sha256).left(16);
    const QByteArray iv = QCryptographicHash::hash(material, QCryptographicHash::Sha512).left(16);
    auto recordOf = [&](const char *name) {
        return records.value(QCryptographicHash::hash(name, QCryptographicHash::Sha512).toBase64());
    };
    auto expected = [&](const QByteArray &plain) {
        return primitive(CryptoHelper::encrypt(plain, key, iv, CryptoHelper::AES128CBC).toBase64());
    };
    // The empty text is one padded block: 24 characters of Base64.
    QCOMPARE(recordOf("empty"), expected(QByteArray()));
    QCOMPARE(QJsonDocument::fromJson(recordOf("empty")).object().value("data").toString().size(), 24);
    QCOMPARE(recordOf("pi"), expected("3.14159"));
    QCOMPARE(recordOf("bytes"), expected("00ff"));
}

void tst_DataBase::knownIndexReadsFixtureValues()
{
    const QString path = DataBase::databasePath("fixture", true);
    QVERIFY(writeFixture(kKnownIndex, kHelloCipher));
    DataBase db;
    db.setDBName("fixture");
    QString greeting;
    QVERIFY(db.getString("greeting", greeting));
    QCOMPARE(greeting, QString("hello"));
    QVERIFY(db.putString("again", "hello"));
    db.close();
    const auto records = rawRecords(path);
    QCOMPARE(records.value("index"), QByteArray("{\"data\":\"") + kKnownIndex + "\",\"type\":\"bytearray\"}");
    QCOMPARE(records.value(kGreetingKey), primitive(kHelloCipher));
    QCOMPARE(records.value(QCryptographicHash::hash("again", QCryptographicHash::Sha512).toBase64()),
             primitive(kHelloCipher));
}

void tst_DataBase::missingAndRemovedKeys()
{
    DataBase db;
    db.setDBName("removals");
    QString value("unchanged");
    QVERIFY(!db.getString("missing", value));
    QCOMPARE(value, QString("unchanged"));
    QVERIFY(!db.contains("missing"));
    QVERIFY(!db.removeKey(""));
    QVERIFY(!db.removeKey("missing"));
    QVERIFY(db.putInt("present", 5));
    QVERIFY(db.contains("present"));
    QVERIFY(db.removeKey("present"));
    QVERIFY(!db.contains("present"));
    QVERIFY(!db.removeKey("present"));
}

// Every store's put of the text a record already holds succeeds and writes nothing: stores
// whose records are saved again unchanged (the settings on every window drag, a message's
// state and bounds) would otherwise grow their logs and compactions for nothing. A changed
// text is written.
void tst_DataBase::equalPutWritesNothing_data()
{
    QTest::addColumn<int>("keyMode");
    QTest::addColumn<bool>("asJson");
    QTest::newRow("hashed keys, a JSON record") << int(DataBase::HashedKeys) << true;
    QTest::newRow("hashed keys, a text") << int(DataBase::HashedKeys) << false;
    QTest::newRow("plain keys, a JSON record") << int(DataBase::PlainKeys) << true;
}

void tst_DataBase::equalPutWritesNothing()
{
    QFETCH(int, keyMode);
    QFETCH(bool, asJson);
    const QString name = QStringLiteral("equal%1%2").arg(keyMode).arg(asJson);
    const QString path = DataBase::databasePath(name, true);
    DataBase db;
    db.setDBName(name);
    db.setKeyMode(keyMode);
    const auto put = [&](QChar letter) {
        const QJsonObject object{{"a", QString(500, letter)}};
        return asJson ? db.putJsonObject("record", object)
                      : db.putString("record", QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    QVERIFY(put('x'));
    const qint64 before = folderSize(path);
    for (int i = 0; i < 20; ++i)
        QVERIFY(put('x'));
    QCOMPARE(folderSize(path), before);
    QString value;
    QVERIFY(db.getString("record", value));
    QCOMPARE(value, QJsonDocument(QJsonObject{{"a", QString(500, 'x')}}).toJson(QJsonDocument::Compact));
    QVERIFY(put('y'));
    QVERIFY(folderSize(path) > before);
    QVERIFY(db.getString("record", value));
    QCOMPARE(value, QJsonDocument(QJsonObject{{"a", QString(500, 'y')}}).toJson(QJsonDocument::Compact));
}

// Every stored value depends on the index record: a database that holds records but no
// usable index (missing, empty, not Base64, not 32 bytes) is damaged. It stays closed and
// untouched, never given a new index that would make its values unreadable for good.
void tst_DataBase::damagedIndexIsNeverReplaced_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("not Base64") << QByteArray("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwd*h8=");
    QTest::newRow("16 bytes") << QByteArray("AAECAwQFBgcICQoLDA0ODw==");
    QTest::newRow("33 bytes") << QByteArray("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g");
}

void tst_DataBase::damagedIndexIsNeverReplaced()
{
    QFETCH(QByteArray, index);
    const QString path = DataBase::databasePath("fixture", true);
    QVERIFY(writeFixture(index, kHelloCipher));
    const auto before = rawRecords(path);

    DataBase db;
    db.setDBName("fixture");
    QVERIFY(!db.isOpened());
    QVERIFY(!db.putString("greeting", "overwritten"));
    QString greeting("unchanged");
    QVERIFY(!db.getString("greeting", greeting));
    QCOMPARE(greeting, QString("unchanged"));
    db.close();
    QCOMPARE(rawRecords(path), before);
}

// The stored form has no checksum, but some damage shows cheaply: such a value reads as
// absent (false, the caller's value kept) instead of as success with garbage.
void tst_DataBase::damagedValuesAreRefused_data()
{
    const QByteArray material = QByteArray::fromBase64(kKnownIndex) + QByteArray(kFixtureGuid);
    const QByteArray key = QCryptographicHash::hash(material, QCryptographicHash::Sha256).left(16);
    const QByteArray iv = QCryptographicHash::hash(material, QCryptographicHash::Sha512).left(16);
    auto cipherOf = [&](const QByteArray &plain) {
        return CryptoHelper::encrypt(plain, key, iv, CryptoHelper::AES128CBC).toBase64();
    };
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("readable");
    QTest::newRow("whole blocks of text") << cipherOf("42") << true;
    QTest::newRow("one byte short of a block") << QByteArray::fromBase64(kHelloCipher).left(15).toBase64() << false;
    QTest::newRow("a block and a byte") << (QByteArray::fromBase64(kHelloCipher) + 'x').toBase64() << false;
    QTest::newRow("no Base64 at all") << QByteArray("****") << false;
    QTest::newRow("plain text not UTF-8") << cipherOf("4\xff" "2") << false;
    QTest::newRow("plain text an overlong form") << cipherOf("\xc0\xaf") << false;
    QTest::newRow("plain text a cut sequence") << cipherOf("42\xe2\x82") << false;
}

void tst_DataBase::damagedValuesAreRefused()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, readable);
    QVERIFY(writeFixture(kKnownIndex, stored));
    DataBase db;
    db.setDBName("fixture");
    QVERIFY(db.isOpened());
    QString text("unchanged");
    QCOMPARE(db.getString("greeting", text), readable);
    QCOMPARE(text, readable ? QString("42") : QString("unchanged"));
    int number = 7;
    QCOMPARE(db.getInt("greeting", number), readable);
    QCOMPARE(number, readable ? 42 : 7);
}

void tst_DataBase::storedWrappersDecode_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("Base64 text") << primitive("uzC7MkGBiE9xni1XLJC1XQ==") << QByteArray("uzC7MkGBiE9xni1XLJC1XQ==") << true;
    QTest::newRow("byte array") << QByteArray("{\"data\":\"AA==\",\"type\":\"bytearray\"}")
                                << QByteArray("AA==") << true;
    QTest::newRow("escaped text") << primitive("a\\\"b\\u00e9") << QByteArray("a\"b\xc3\xa9") << true;
    QTest::newRow("empty text") << primitive("") << QByteArray() << true;
    // Prefix and suffix share the quote between them: no text, and not JSON either.
    QTest::newRow("prefix meets suffix") << QByteArray("{\"data\":\",\"type\":\"primitive\"}")
                                         << QByteArray() << false;
    QTest::newRow("no wrapper") << QByteArray("[1]") << QByteArray() << false;
}

void tst_DataBase::storedWrappersDecode()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    bool decoded = !ok;
    QCOMPARE(LevelDbStore::decodeValue(stored, &decoded), text);
    QCOMPARE(decoded, ok);
}

void tst_DataBase::plainKeysAndTheIndexRecord()
{
    const QString path = DataBase::databasePath("plain", true);
    {
        DataBase db;
        db.setDBName("plain");
        db.setKeyMode(DataBase::PlainKeys);
        QCOMPARE(db.keyMode(), int(DataBase::PlainKeys));
        QVERIFY(db.putString("/files/a.png", "local"));
        QVERIFY(!db.putString("index", "overwrite"));
        QVERIFY(!db.putInt("index", 1));
        QVERIFY(!db.removeKey("index"));
    }
    const auto records = rawRecords(path);
    QCOMPARE(records.keys(), (QList<QByteArray>{"/files/a.png", "index"}));
    QVERIFY(records.value("index").endsWith("\"type\":\"bytearray\"}"));

    DataBase db;
    db.setDBName("plain");
    QCOMPARE(db.keyMode(), int(DataBase::HashedKeys));
    db.setKeyMode(DataBase::PlainKeys);
    QString value;
    QVERIFY(db.getString("/files/a.png", value));
    QCOMPARE(value, QString("local"));
    // The index record is nobody's value: reads and look-ups see nothing under its name.
    QVERIFY(!db.contains("index"));
    QVERIFY(!db.getString("index", value));
    QJsonObject object;
    QVERIFY(!db.getJsonObject("index", object));
}

// A database an older version kept with plain keys has them hashed in place, wherever
// leveldb holds the records (its log, its tables, both) and also when an earlier move was
// cut short: every record reads under its name, and no file of the folder holds a plain key
// any more. It happens once: a later plain record is left alone.
void tst_DataBase::plainKeysAreHashedOnce_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("valueBytes");
    QTest::addColumn<bool>("oneHashedAlready");
    QTest::addColumn<QString>("keyForm");
    const QString url = QStringLiteral("https://files.example/f%1.png");
    QTest::newRow("records in the log") << 3 << 40 << false << url;
    // Past leveldb's 4 MB write buffer: most records are in tables.
    QTest::newRow("records in tables") << 2500 << 2048 << false << url;
    QTest::newRow("a move cut short") << 3 << 40 << true << url;
    // Keys that sort after every digest are the last key of each compaction that meets them,
    // which the store's manifest keeps as where the next compaction starts.
    QTest::newRow("keys past every digest") << 3 << 40 << false << QStringLiteral("فایل-%1");
    QTest::newRow("keys past every digest in tables")
            << 2500 << 2048 << false << QStringLiteral("فایل-%1");
}

// Records an older version stored under their plain keys (file addresses) are read by their
// hashed keys afterwards, and no file of the store names a plain key any more, not even the
// manifest's bounds and compaction points: the store's files would list every address the
// user downloaded. Done once.
void tst_DataBase::plainKeysAreHashedOnce()
{
    QFETCH(int, records);
    QFETCH(int, valueBytes);
    QFETCH(bool, oneHashedAlready);
    QFETCH(QString, keyForm);
    const QString path = DataBase::databasePath("legacy", true);
    const auto key = [&keyForm](int n) { return keyForm.arg(n); };
    const auto value = [valueBytes](int n) { return QString(valueBytes, QLatin1Char('a' + n % 26)); };
    {
        DataBase db;
        db.setDBName("legacy");
        if (oneHashedAlready)
            QVERIFY(db.putString(key(0), value(0)));
        db.setKeyMode(DataBase::PlainKeys);
        for (int n = oneHashedAlready ? 1 : 0; n < records; ++n)
            QVERIFY(db.putString(key(n), value(n)));
    }
    {
        DataBase db;
        db.setDBName("legacy");
        QVERIFY(db.hashPlainKeys());
        QCOMPARE(db.keyMode(), int(DataBase::HashedKeys));
        for (int n : {0, records / 2, records - 1}) {
            QString read;
            QVERIFY(db.getString(key(n), read));
            QCOMPARE(read, value(n));
        }
        // Done once: a plain record written later stays where it is.
        db.setKeyMode(DataBase::PlainKeys);
        QVERIFY(db.putString(QStringLiteral("later"), QStringLiteral("x")));
        QVERIFY(db.hashPlainKeys());
    }
    const QString holding = fileHolding(keyForm.left(keyForm.indexOf(QLatin1String("%1"))).toUtf8());
    QVERIFY2(holding.isEmpty(), qPrintable(holding));
    QMap<QByteArray, QByteArray> raw = rawRecords(path);
    // The records, the index, the later plain one and the two marks.
    QCOMPARE(raw.size(), records + 4);
    QVERIFY(raw.contains("index") && raw.contains("later"));
    for (const QByteArray &recordKey : raw.keys())
        QVERIFY2(recordKey == "index" || recordKey == "later" || recordKey.size() == 88, recordKey.constData());
    QCOMPARE(storeFolders(), QStringList{QFileInfo(path).fileName()});
}

// An older version moved the plain keys to hashed ones inside the store's own files, whose
// tables and manifest could still name them. Such a store (marked moved) is copied into
// fresh files once: its records stay readable and no file holds a plain key any more.
void tst_DataBase::keysMovedInPlaceGetFreshFiles()
{
    constexpr int kRecords = 4000;
    {
        DataBase db;
        db.setDBName(kLegacyName);
        db.setKeyMode(DataBase::PlainKeys);
        for (int n = 0; n < kRecords; ++n)
            QVERIFY(db.putString(legacyKey(n), legacyValue(n)));
        // The move in place as it was: the records under their hashed keys, the plain ones
        // deleted, beside the mark that says the move was made.
        for (int n = 0; n < kRecords; ++n)
            QVERIFY(db.removeKey(legacyKey(n)));
        db.setKeyMode(DataBase::HashedKeys);
        for (int n = 0; n < kRecords; ++n)
            QVERIFY(db.putString(legacyKey(n), legacyValue(n)));
        QVERIFY(db.putBool(QStringLiteral("keysHashed"), true));
    }
    QVERIFY(!fileHolding("https://files.example/").isEmpty());
    checkLegacyStoreHashed(kRecords);
}

void tst_DataBase::hashingCutShortIsSettled_data()
{
    // What lies under each name when the process ended: the store before the hashing, its
    // hashed copy, part of either, or nothing.
    QTest::addColumn<QString>("atStore");
    QTest::addColumn<QString>("atCopying");
    QTest::addColumn<QString>("atCopied");
    QTest::addColumn<QString>("atReplaced");
    QTest::newRow("copy being written") << "old" << "part of new" << "" << "";
    QTest::newRow("copy whole beside the store") << "old" << "" << "new" << "";
    QTest::newRow("store set aside") << "" << "" << "new" << "old";
    QTest::newRow("copy in place") << "new" << "" << "" << "old";
    QTest::newRow("replaced store partly removed") << "new" << "" << "" << "part of old";
}

// Hashing the keys copies the store into a folder beside it and swaps the two by renames.
// Ended between any two steps, the next start finds the store before the hashing or its
// copy whole, finishes or drops the swap, and ends up with every record under its hashed
// key, no plain key on disk and no folder left beside the store.
void tst_DataBase::hashingCutShortIsSettled()
{
    QFETCH(QString, atStore);
    QFETCH(QString, atCopying);
    QFETCH(QString, atCopied);
    QFETCH(QString, atReplaced);
    constexpr int kRecords = 300;
    const QString path = DataBase::databasePath(kLegacyName, true);
    QTemporaryDir kept;
    writeLegacyStore(kRecords);
    QVERIFY(copyFolder(path, kept.filePath("old")));
    {
        DataBase db;
        db.setDBName(kLegacyName);
        QVERIFY(db.hashPlainKeys());
    }
    QVERIFY(copyFolder(path, kept.filePath("new")));
    QVERIFY(QDir(path).removeRecursively());
    const QList<QPair<QString, QString>> places{
            {atStore, path}, {atCopying, path + ".copying"}, {atCopied, path + ".copied"}, {atReplaced, path + ".replaced"}};
    for (const auto &place : places) {
        if (place.first.isEmpty())
            continue;
        const bool part = place.first.startsWith(QLatin1String("part of "));
        QVERIFY(copyFolder(kept.filePath(part ? place.first.mid(8) : place.first), place.second, part));
    }
    checkLegacyStoreHashed(kRecords);
}

// A process killed at any moment while it hashes a large store's keys leaves a store that
// the next start reads whole: every record under its hashed key, no plain key on disk and
// no copy left beside it.
void tst_DataBase::hashingSurvivesKills()
{
    constexpr int kRecords = 4000;
    constexpr int kKills = 8;
    const QString path = DataBase::databasePath(kLegacyName, true);
    QTemporaryDir kept;
    writeLegacyStore(kRecords, 10);
    QVERIFY(copyFolder(path, kept.filePath("old")));
    const auto runChild = [&](qint64 killAfterUs, qint64 *tookUs) {
        QVERIFY(QDir(DataBase::dataFolder() + "/Data").removeRecursively());
        QVERIFY(copyFolder(kept.filePath("old"), path));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kRewritingChild, QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(10000));
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(30000), "the child did not open the store");
        QCOMPARE(child.readLine().trimmed(), QByteArray(kReady));
        QElapsedTimer timer;
        timer.start();
        if (killAfterUs < 0) {
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(30000), "the child did not end");
            *tookUs = timer.nsecsElapsed() / 1000;
            QVERIFY(child.waitForFinished(10000));
        } else {
            usleep(useconds_t(killAfterUs));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
        }
        checkLegacyStoreHashed(kRecords);
    };
    qint64 tookUs = 0;
    runChild(-1, &tookUs);
    if (QTest::currentTestFailed())
        return;
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    for (int kill = 0; kill < kKills && !QTest::currentTestFailed(); ++kill)
        runChild(qint64(random.bounded(quint32(tookUs + 1))), nullptr);
    qInfo("hashing took %lld us, killed %d times within it", tookUs, kKills);
}

void tst_DataBase::unreadableDatabaseStaysClosed_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::newRow("a file where the folder belongs") << "file";
    QTest::newRow("held open by another object") << "lock";
}

void tst_DataBase::unreadableDatabaseStaysClosed()
{
    QFETCH(QString, blocker);
    const QString path = DataBase::databasePath("blocked", true);
    DataBase holder;
    if (blocker == "file") {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database");
    } else {
        holder.setDBName("blocked");
        QVERIFY(holder.putString("kept", "value"));
    }

    DataBase db;
    db.setDBName("blocked");
    QVERIFY(!db.isOpened());
    QVERIFY(!db.putString("a", "b"));
    QVERIFY(!db.putBool("a", true));
    QVERIFY(!db.putJsonObject("a", QJsonObject()));
    QString value("unchanged");
    QVERIFY(!db.getString("kept", value));
    QCOMPARE(value, QString("unchanged"));
    QVERIFY(!db.contains("kept"));
    QVERIFY(!db.removeKey("kept"));

    if (blocker == "lock") {
        QVERIFY(holder.getString("kept", value));
        QCOMPARE(value, QString("value"));
    }
}

void tst_DataBase::damagedManifestIsRepaired()
{
    const QString path = DataBase::databasePath("damaged", true);
    {
        DataBase db;
        db.setDBName("damaged");
        QVERIFY(db.putString("kept", "survives"));
    }
    const QStringList manifests = QDir(path).entryList({"MANIFEST-*"});
    QVERIFY(!manifests.isEmpty());
    for (const QString &manifest : manifests) {
        QFile file(path + "/" + manifest);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(64, '\xee'));
    }
    DataBase db;
    db.setDBName("damaged");
    QVERIFY(db.isOpened());
    QString value;
    QVERIFY(db.getString("kept", value));
    QCOMPARE(value, QString("survives"));
    QVERIFY(db.putString("more", "works"));
}

void tst_DataBase::databaseHeldElsewhereIsLeftAlone()
{
    // A database that will not open because another holds it is not damaged: repairing it
    // under its holder would move the holder's log away and lose what it writes next.
    DataBase holder;
    holder.setDBName("held");
    QVERIFY(holder.putString("before", "1"));
    DataBase db;
    db.setDBName("held");
    QVERIFY(!db.isOpened());
    QVERIFY(holder.putString("after", "2"));
    holder.close();
    holder.setDBName("held");
    QString value;
    QVERIFY(holder.getString("before", value));
    QCOMPARE(value, QString("1"));
    QVERIFY(holder.getString("after", value));
    QCOMPARE(value, QString("2"));
}

void tst_DataBase::removeDeletesTheFolder()
{
    const QString own = DataBase::databasePath("own", true);
    const QString named = DataBase::databasePath("named", true);
    DataBase db;
    db.remove(); // nothing opened yet: nothing happens
    {
        DataBase other;
        other.setDBName("named");
    }
    db.setDBName("own");
    QVERIFY(QFileInfo(own).isDir() && QFileInfo(named).isDir());
    db.remove("named");
    QVERIFY(!QFileInfo::exists(named));
    QVERIFY(!db.isOpened());
    QVERIFY(QFileInfo(own).isDir());
    db.setDBName("own");
    db.remove();
    QVERIFY(!QFileInfo::exists(own));
    QVERIFY(!db.isOpened());
}

// Every file leveldb makes of a store (log, tables, manifest, lock, its own log and their
// successors after a reopen and a compaction) is the owner's only, whatever the umask: the
// store stays private should a backup or sync tool ever open its folder.
void tst_DataBase::storeFilesAreTheOwnersOnly()
{
    TestSupport::useUsualUmask();
    const QString path = DataBase::databasePath("private", true);
    for (int round = 0; round < 2; ++round) {
        DataBase db;
        db.setDBName("private");
        db.setKeyMode(DataBase::PlainKeys);
        // Past leveldb's 4 MB write buffer: tables besides the log.
        for (int n = 0; n < 2500; ++n)
            QVERIFY(db.putString(QStringLiteral("k%1-%2").arg(round).arg(n), QString(2048, QLatin1Char('v'))));
        QVERIFY(db.hashPlainKeys());
    }
    QVERIFY(QDir(path).entryList(QDir::Files).filter(QStringLiteral(".ldb")).size() > 0);
    QCOMPARE(TestSupport::openToOthers(path), QStringList());
}

// A write a full disk refuses may leave part of itself at the end of the store's log, and
// leveldb would go on writing behind that part, where its next opening stops reading. The
// store writes again only on a fresh log: every write that succeeded, before the disk
// filled and after it had room again, is there when the store is opened again. The full
// disk is reported, and its end once a probe finds room.
void tst_DataBase::writesAfterAFullDiskSurviveReopening()
{
    FullDisk disk(DataBase::dataFolder(), 4 * 1024 * 1024);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.errorString()));
    QSignalSpy full(StorageHealth::instance(), &StorageHealth::fullChanged);
    QStringList written;
    {
        DataBase db;
        db.setDBName("fullDiskDB");
        QVERIFY(db.isOpened());
        QVERIFY(disk.fill());
        // Records of a few hundred bytes, until the last page of the log has no room.
        bool refused = false;
        for (int i = 0; i < 1000 && !refused; ++i) {
            const QString key = QStringLiteral("before-%1").arg(i);
            if (db.putString(key, QString(300 + i % 7, QLatin1Char('v'))))
                written << key;
            else
                refused = true;
        }
        QVERIFY(refused);
        QVERIFY(StorageHealth::isFull());
        QVERIFY(!db.putString(QStringLiteral("while-full"), QStringLiteral("refused")));

        disk.free();
        QVERIFY(StorageHealth::probe(DataBase::dataFolder()));
        QVERIFY(!StorageHealth::isFull());
        for (int i = 0; i < 200; ++i) {
            const QString key = QStringLiteral("after-%1").arg(i);
            QVERIFY2(db.putString(key, QString(300, QLatin1Char('w'))), qPrintable(key));
            written << key;
        }
    }
    QCOMPARE(full.count(), 2);
    DataBase reopened;
    reopened.setDBName("fullDiskDB");
    QVERIFY(reopened.isOpened());
    QStringList missing;
    for (const QString &key : qAsConst(written)) {
        if (!reopened.contains(key))
            missing << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 lost: %3")
                                                    .arg(missing.size())
                                                    .arg(written.size())
                                                    .arg(missing.mid(0, 5).join(QLatin1Char(' ')))));
}


void tst_DataBase::storeOpenedOnAFullDiskReadsAndWritesAgain_data()
{
    QTest::addColumn<QString>("left");
    QTest::newRow("closed after its writes") << "closed";
    QTest::newRow("its buffer written out into a table") << "writtenOut";
    QTest::newRow("its last write refused by a full disk") << "refused";
    QTest::newRow("many tables and a long manifest") << "manyTables";
}

// A start on a full disk: the store opens on what it holds (the user's chats stay readable),
// refuses writes cleanly while the disk is full, and takes writes again once room returns,
// without a restart; every record written before and after is there at the next opening.
void tst_DataBase::storeOpenedOnAFullDiskReadsAndWritesAgain()
{
    QFETCH(QString, left);
    FullDisk disk(DataBase::dataFolder(), 8 * 1024 * 1024);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.errorString()));
    QStringList written;
    {
        DataBase db;
        db.setDBName("startedFull");
        QVERIFY(db.isOpened());
        const int rounds = left == QLatin1String("manyTables") ? 40 : 1;
        for (int round = 0; round < rounds; ++round) {
            for (int i = 0; i < 200; ++i) {
                const QString key = QStringLiteral("before-%1-%2").arg(round).arg(i);
                QVERIFY(db.putString(key, QString(300, QLatin1Char('v'))));
                written << key;
            }
            if (rounds > 1)
                LevelDbStore::writeOutBuffers();
        }
        if (left == QLatin1String("writtenOut"))
            LevelDbStore::writeOutBuffers();
        if (left == QLatin1String("refused")) {
            QVERIFY(disk.fill());
            bool refused = false;
            for (int i = 0; i < 1000 && !refused; ++i)
                refused = !db.putString(QStringLiteral("refused-%1").arg(i), QString(300, QLatin1Char('r')));
            QVERIFY(refused);
        }
    }
    QVERIFY(disk.fill());
    DataBase db;
    db.setDBName("startedFull");
    QVERIFY(db.isOpened());
    for (const QString &key : qAsConst(written))
        QVERIFY2(db.contains(key), qPrintable(key));
    // What still fits the last page of the log is stored; then writes are refused.
    bool refused = false;
    for (int i = 0; i < 1000 && !refused; ++i) {
        const QString key = QStringLiteral("while-full-%1").arg(i);
        if (db.putString(key, QString(300, QLatin1Char('f'))))
            written << key;
        else
            refused = true;
    }
    QVERIFY(refused);
    QVERIFY(StorageHealth::isFull());
    for (const QString &key : qAsConst(written))
        QVERIFY2(db.contains(key), qPrintable(key));

    disk.free();
    QVERIFY(StorageHealth::probe(DataBase::dataFolder()));
    for (int i = 0; i < 50; ++i) {
        const QString key = QStringLiteral("after-%1").arg(i);
        QVERIFY2(db.putString(key, QString(300, QLatin1Char('w'))), qPrintable(key));
        written << key;
    }
    db.close();
    DataBase reopened;
    reopened.setDBName("startedFull");
    QVERIFY(reopened.isOpened());
    for (const QString &key : qAsConst(written))
        QVERIFY2(reopened.contains(key), qPrintable(key));
}

void tst_DataBase::logsThatMustBeWrittenOutOpenOnAFullDisk_data()
{
    QTest::addColumn<bool>("filledAsItWrote");
    // The process ended while its write buffer held more than an opening keeps in memory.
    QTest::newRow("a log past the write buffer") << false;
    // The disk filled as the buffer was to be written out: its log and a new one are left.
    QTest::newRow("a buffer whose writing out the full disk refused") << true;
}

// An opening that finds logs leveldb must first write into a table (a log past its write
// buffer, or an older log beside the newest) cannot write that table on a full disk: the
// store opens all the same, with every record readable, refuses writes while the disk is
// full, and takes them again once room returns; nothing is lost at the next opening.
void tst_DataBase::logsThatMustBeWrittenOutOpenOnAFullDisk()
{
    QFETCH(bool, filledAsItWrote);
    FullDisk disk(DataBase::dataFolder(), 16 * 1024 * 1024);
    if (!disk.isReady())
        QSKIP(qPrintable(disk.errorString()));
    const QString path = DataBase::databasePath(QStringLiteral("bufferedLog"), true);
    QList<QByteArray> written = FullWriteBuffer::leaveInLog(path, filledAsItWrote ? &disk : nullptr);
    QVERIFY(!written.isEmpty());
    QCOMPARE(QDir(path).entryList({QStringLiteral("*.log")}, QDir::Files).size(), filledAsItWrote ? 2 : 1);
    QVERIFY(disk.isFilled() || disk.fill());

    LevelDbStore store;
    store.setFilePath(path);
    QVERIFY(store.open());
    for (const QByteArray &key : qAsConst(written))
        QVERIFY2(store.contains(key), key.constData());
    QCOMPARE(store.value(written.last()), FullWriteBuffer::paddingText());
    QVERIFY(!store.put("while-full", "refused"));

    disk.free();
    QVERIFY(StorageHealth::probe(DataBase::dataFolder()));
    QVERIFY(store.put("after", "taken"));
    written << "after";
    store.close();
    QVERIFY(store.open());
    for (const QByteArray &key : qAsConst(written))
        QVERIFY2(store.contains(key), key.constData());
}

void tst_DataBase::writtenBuffersAreGivenBack_data()
{
    QTest::addColumn<int>("stores");
    QTest::addColumn<int>("closedFirst");
    QTest::newRow("one store") << 1 << 0;
    QTest::newRow("three stores") << 3 << 0;
    QTest::newRow("a store closed after writing") << 3 << 1;
}

// Each open store kept what it took in (up to 4 MB) in memory until its write buffer
// filled: texts of a session stayed in the heap after every chat closed. Written out, the
// memory comes back, every record stays readable after reopening, and a store closed
// meanwhile is left alone.
void tst_DataBase::writtenBuffersAreGivenBack()
{
    QFETCH(int, stores);
    QFETCH(int, closedFirst);
    constexpr int kRecords = 1000;
    const QByteArray text(1024, 'x');
    const auto key = [](int n) { return QByteArray("record-") + QByteArray::number(n); };
    std::vector<std::unique_ptr<LevelDbStore>> open;
    const qint64 before = TestSupport::liveHeapBytes();
    for (int s = 0; s < stores; ++s) {
        open.push_back(std::make_unique<LevelDbStore>());
        open.back()->setFilePath(DataBase::databasePath(QStringLiteral("buffered%1").arg(s), true));
        QVERIFY(open.back()->open());
        for (int n = 0; n < kRecords; ++n)
            QVERIFY(open.back()->put(key(n), text + QByteArray::number(n)));
    }
    for (int s = 0; s < closedFirst; ++s)
        open.at(size_t(s))->close();
    const qint64 written = TestSupport::liveHeapBytes() - before;
    QVERIFY2(written >= qint64(stores - closedFirst) * kRecords * text.size(), qPrintable(QString::number(written)));

    LevelDbStore::writeOutBuffers();
    const qint64 kept = TestSupport::liveHeapBytes() - before;
    QVERIFY2(kept < written / 4, qPrintable(QStringLiteral("%1 of %2 bytes kept").arg(kept).arg(written)));

    for (const auto &store : open) {
        store->close();
        QVERIFY(store->open());
        for (int n : {0, kRecords / 2, kRecords - 1})
            QCOMPARE(store->value(key(n)), text + QByteArray::number(n));
    }
}

void tst_DataBase::openStoresHoldLittle_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("opened") << false;
    QTest::newRow("opened and written to") << true;
}

// Pins what an open store costs the heap: a start opens a dozen stores and keeps them open,
// and each held 128 KB of write buffers for its log and manifest, for records of a few
// hundred bytes; what is written still reads back after reopening.
void tst_DataBase::openStoresHoldLittle()
{
    QFETCH(bool, written);
    constexpr int kStores = 8;
    std::vector<std::unique_ptr<LevelDbStore>> open;
    // The first store makes what every store shares (the environment, the filter).
    open.push_back(std::make_unique<LevelDbStore>());
    open.back()->setFilePath(DataBase::databasePath(QStringLiteral("held0"), true));
    QVERIFY(open.back()->open());
    const qint64 before = TestSupport::liveHeapBytes();
    for (int s = 1; s <= kStores; ++s) {
        open.push_back(std::make_unique<LevelDbStore>());
        open.back()->setFilePath(DataBase::databasePath(QStringLiteral("held%1").arg(s), true));
        QVERIFY(open.back()->open());
        if (written)
            QVERIFY(open.back()->put("record", QByteArray(300, 'r')));
    }
    const qint64 each = (TestSupport::liveHeapBytes() - before) / kStores;
    QVERIFY2(each < 48 * 1024, qPrintable(QStringLiteral("%1 bytes a store").arg(each)));
    for (const auto &store : open) {
        store->close();
        QVERIFY(store->open());
        QCOMPARE(store->value("record"), written && store != open.front() ? QByteArray(300, 'r') : QByteArray());
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kRewritingChild))
        return rewritingChild();
    tst_DataBase test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_database.moc"
