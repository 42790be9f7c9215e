// Puts and gets 10,000 JSON records of about 1 KB through DataBase (hashed keys, AES,
// Base64, value wrapper) and through raw leveldb, and prints both rates and their ratio.
// Each aim is the stored format's own floor, measured in the same run, which DataBase
// cannot go under: for a put, what any put of these records must do (the key's digest, the
// JSON text, AES, Base64, the wrapper, leveldb reading what the key holds, as a put that
// writes nothing for an equal text must, and writing it); for a get, the key's digest,
// leveldb reading the record, its wrapper, Base64 and AES undone, its JSON read. Like with like: both sides take a QJsonObject in and give a
// QJsonObject back. The JSON decode, which both sides pay alike, is timed on its own, so the
// store's own share of a get shows beside the raw bytes-only get that leveldb itself costs.
// Each figure is the best of a few rounds, the sides taking turns, each round into a fresh
// database: other load on the machine then moves both sides alike, not the ratio.
#include "runtime/Base64.h"
#include "runtime/CryptoHelper.h"
#include "runtime/DataBase.h"
#include "runtime/LevelDbStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <leveldb/db.h>

#include <cstdio>
#include <memory>

namespace {

const int kRecords = 10000;
const int kRounds = 5;

QJsonObject recordFor(int i)
{
    QJsonObject record{
        {"MESSAGE_ID", QString("msg-%1-%2").arg(i).arg(QString(24, QLatin1Char('a' + i % 26)))},
        {"SENDER", "989121234567"},
        {"RECEIVER", "989351234567"},
        {"SEND_TIME", QString::number(1700000000000LL + i)},
        {"MAJOR_TYPE", "CHAT"},
        {"MINOR_TYPE", "TEXT"},
    };
    // Text of random words: a run of one repeated letter would let snappy shrink the raw
    // records to nothing, which no real message does.
    const int bodySize = 1024 - QJsonDocument(record).toJson(QJsonDocument::Compact).size() - 20;
    QRandomGenerator words(quint32(i) + 1);
    QString body;
    while (body.size() < bodySize) {
        for (int letters = 2 + int(words.bounded(8)); letters > 0; --letters)
            body += QChar(char16_t(u'a' + words.bounded(26)));
        body += QLatin1Char(' ');
    }
    body.truncate(bodySize);
    record.insert("MESSAGE_BODY", body);
    return record;
}

struct Rates {
    double putPerSecond;
    double getPerSecond;
    double getBytesPerSecond; // raw leveldb: the stored bytes, unparsed; DataBase: its own records so read
    double floorGetPerSecond = 0; // DataBase: its stored format's floor (formatFloorGetTime)
    double floorPutPerSecond = 0; // the same for a put (formatFloorPutTime)

    void keepBest(const Rates &round)
    {
        putPerSecond = qMax(putPerSecond, round.putPerSecond);
        getPerSecond = qMax(getPerSecond, round.getPerSecond);
        getBytesPerSecond = qMax(getBytesPerSecond, round.getBytesPerSecond);
        floorGetPerSecond = qMax(floorGetPerSecond, round.floorGetPerSecond);
        floorPutPerSecond = qMax(floorPutPerSecond, round.floorPutPerSecond);
    }
};

double perSecond(qint64 nanoseconds)
{
    return kRecords * 1e9 / double(qMax<qint64>(nanoseconds, 1));
}

double microseconds(double perSecondRate)
{
    return 1e6 / perSecondRate;
}

// The JSON decode alone, of the very texts both sides store: what each get pays on top of
// reading the bytes, whichever store they come from.
double jsonDecodesPerSecond(const QVector<QByteArray> &texts)
{
    QElapsedTimer timer;
    timer.start();
    int objects = 0;
    for (const QByteArray &text : texts)
        objects += QJsonDocument::fromJson(text).isObject() ? 1 : 0;
    const qint64 time = timer.nsecsElapsed();
    if (objects != kRecords)
        std::fprintf(stderr, "JSON decoded %d of %d records\n", objects, kRecords);
    return perSecond(time);
}

// The floor of a put of the stored form: every step it must take (the key's digest, the
// JSON text, AES, Base64, the wrapper, leveldb reading what the key holds and, the text
// being new, writing it), and nothing else.
qint64 formatFloorPutTime(const QString &path, const QVector<QJsonObject> &records)
{
    leveldb::Options options;
    options.create_if_missing = true;
    const std::string name = QFile::encodeName(path).toStdString();
    leveldb::DestroyDB(name, options);
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(options, name, &opened).ok())
        return 0;
    std::unique_ptr<leveldb::DB> db(opened);
    const QByteArray key(16, 'k');
    const QByteArray iv(16, 'i');
    QElapsedTimer timer;
    timer.start();
    std::string held;
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray recordKey = Base64::encode(CryptoHelper::hash(QByteArray::number(i), CryptoHelper::SHA512));
        const QByteArray cipher = CryptoHelper::encrypt(QJsonDocument(records.at(i)).toJson(QJsonDocument::Compact),
                                                        key, iv, CryptoHelper::AES128CBC);
        const QByteArray stored = LevelDbStore::encodeValue(Base64::encode(cipher), LevelDbStore::Primitive);
        const leveldb::Slice keySlice(recordKey.constData(), size_t(recordKey.size()));
        if (db->Get(leveldb::ReadOptions(), keySlice, &held).ok() && held == stored.toStdString())
            continue;
        db->Put(leveldb::WriteOptions(), keySlice, leveldb::Slice(stored.constData(), size_t(stored.size())));
    }
    return timer.nsecsElapsed();
}

// The floor of a get of the stored form: every step it must take, and nothing else.
qint64 formatFloorGetTime(const QString &path, const QVector<QByteArray> &texts)
{
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(leveldb::Options(), QFile::encodeName(path).toStdString(), &opened).ok())
        return 0;
    std::unique_ptr<leveldb::DB> db(opened);
    const QByteArray key(16, 'k');
    const QByteArray iv(16, 'i');
    std::string stored;
    qint64 time = 0;
    int read = 0;
    for (int pass = 0; pass < 2; ++pass) {
        read = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kRecords; ++i) {
            const std::string recordKey =
                    Base64::encode(CryptoHelper::hash(QByteArray::number(i), CryptoHelper::SHA512)).toStdString();
            if (!db->Get(leveldb::ReadOptions(), recordKey, &stored).ok())
                continue;
            const QByteArray cipher = Base64::decode(LevelDbStore::decodeValue(QByteArray::fromStdString(stored)));
            // Undone with a key of the same size: the cost is the cipher's, the text the one stored.
            CryptoHelper::decrypt(cipher, key, iv, CryptoHelper::AES128CBC);
            read += QJsonDocument::fromJson(texts.at(i)).isObject() ? 1 : 0;
        }
        time = timer.nsecsElapsed();
    }
    if (read != kRecords)
        std::fprintf(stderr, "the floor read %d of %d records\n", read, kRecords);
    return time;
}

qint64 rawStoredGetTime(const QString &path)
{
    QVector<std::string> keys;
    for (int i = 0; i < kRecords; ++i)
        keys << Base64::encode(CryptoHelper::hash(QByteArray::number(i), CryptoHelper::SHA512)).toStdString();
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(leveldb::Options(), QFile::encodeName(path).toStdString(), &opened).ok())
        return 0;
    std::unique_ptr<leveldb::DB> db(opened);
    std::string stored;
    qint64 bytes = 0;
    qint64 time = 0;
    // The first pass warms the caches that reopening emptied, as DataBase's own gets had them.
    for (int pass = 0; pass < 2; ++pass) {
        QElapsedTimer timer;
        timer.start();
        for (const std::string &key : keys) {
            if (db->Get(leveldb::ReadOptions(), key, &stored).ok())
                bytes += qint64(stored.size());
        }
        time = timer.nsecsElapsed();
    }
    if (bytes == 0)
        std::fprintf(stderr, "leveldb found none of DataBase's records\n");
    return time;
}

Rates runDataBase(const QVector<QJsonObject> &records, const QVector<QByteArray> &texts)
{
    DataBase db;
    db.setDBName("benchDataBase");
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRecords; ++i)
        db.putJsonObject(QString::number(i), records.at(i));
    const qint64 putTime = timer.nsecsElapsed();
    timer.restart();
    int found = 0;
    QJsonObject value;
    for (int i = 0; i < kRecords; ++i)
        found += db.getJsonObject(QString::number(i), value) ? 1 : 0;
    const qint64 getTime = timer.nsecsElapsed();
    if (found != kRecords)
        std::fprintf(stderr, "DataBase found %d of %d records\n", found, kRecords);
    // The same folder read by leveldb alone, bytes only: what reading the stored form (digest
    // keys, Base64 cipher texts in their wrapper) costs before any of DataBase's own work.
    db.close();
    const QString path = DataBase::databasePath("benchDataBase", true);
    const qint64 storedBytesTime = rawStoredGetTime(path);
    const qint64 floorTime = formatFloorGetTime(path, texts);
    db.remove();
    return {perSecond(putTime), perSecond(getTime), perSecond(storedBytesTime), perSecond(floorTime)};
}

Rates runRawLevelDb(const QVector<QJsonObject> &records, const QString &path)
{
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *opened = nullptr;
    const std::string name = QFile::encodeName(path).toStdString();
    leveldb::DestroyDB(name, options);
    if (!leveldb::DB::Open(options, name, &opened).ok())
        return {0, 0, 0};
    std::unique_ptr<leveldb::DB> db(opened);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRecords; ++i) {
        const QByteArray value = QJsonDocument(records.at(i)).toJson(QJsonDocument::Compact);
        db->Put(leveldb::WriteOptions(), QByteArray::number(i).toStdString(),
                leveldb::Slice(value.constData(), size_t(value.size())));
    }
    const qint64 putTime = timer.nsecsElapsed();
    timer.restart();
    int found = 0;
    std::string stored;
    QJsonObject value;
    for (int i = 0; i < kRecords; ++i) {
        if (!db->Get(leveldb::ReadOptions(), QByteArray::number(i).toStdString(), &stored).ok())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(stored));
        if (document.isObject()) {
            value = document.object();
            ++found;
        }
    }
    const qint64 getTime = timer.nsecsElapsed();
    timer.restart();
    qint64 bytes = 0;
    for (int i = 0; i < kRecords; ++i) {
        if (db->Get(leveldb::ReadOptions(), QByteArray::number(i).toStdString(), &stored).ok())
            bytes += qint64(stored.size());
    }
    const qint64 getBytesTime = timer.nsecsElapsed();
    if (found != kRecords || bytes == 0)
        std::fprintf(stderr, "leveldb found %d of %d records\n", found, kRecords);
    return {perSecond(putTime), perSecond(getTime), perSecond(getBytesTime)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    QVector<QJsonObject> records;
    QVector<QByteArray> texts;
    records.reserve(kRecords);
    texts.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        records << recordFor(i);
        texts << QJsonDocument(records.last()).toJson(QJsonDocument::Compact);
    }

    Rates raw{0, 0, 0};
    Rates ours{0, 0, 0};
    double decodes = 0;
    for (int round = 0; round < kRounds; ++round) {
        raw.keepBest(runRawLevelDb(records, home.filePath("raw")));
        Rates ownRound = runDataBase(records, texts);
        ownRound.floorPutPerSecond = perSecond(formatFloorPutTime(home.filePath("floor"), records));
        ours.keepBest(ownRound);
        decodes = qMax(decodes, jsonDecodesPerSecond(texts));
    }
    QTextStream out(stdout);
    out << "records: " << kRecords << " of "
        << QJsonDocument(records.first()).toJson(QJsonDocument::Compact).size()
        << " bytes; best of " << kRounds << " rounds\n";
    out << QString("raw leveldb: put %1/s, get %2/s (JSON object), get %3/s (bytes only)\n")
               .arg(raw.putPerSecond, 0, 'f', 0)
               .arg(raw.getPerSecond, 0, 'f', 0)
               .arg(raw.getBytesPerSecond, 0, 'f', 0);
    out << QString("DataBase:    put %1/s, get %2/s (JSON object)\n")
               .arg(ours.putPerSecond, 0, 'f', 0)
               .arg(ours.getPerSecond, 0, 'f', 0);
    const double putRatio = raw.putPerSecond / ours.putPerSecond;
    const double floorPutRatio = raw.putPerSecond / ours.floorPutPerSecond;
    const double getRatio = raw.getPerSecond / ours.getPerSecond;
    const double floorRatio = raw.getPerSecond / ours.floorGetPerSecond;
    out << QString("ratio (raw / DataBase): put %1x (aim: the stored format's floor with the read of what the key "
                   "holds, %2x this run, ratio to aim %3), get %4x (aim: the stored format's floor, %5x this run, "
                   "ratio to aim %6)\n")
               .arg(putRatio, 0, 'f', 2)
               .arg(floorPutRatio, 0, 'f', 2)
               .arg(putRatio / floorPutRatio, 0, 'f', 2)
               .arg(getRatio, 0, 'f', 2)
               .arg(floorRatio, 0, 'f', 2)
               .arg(getRatio / floorRatio, 0, 'f', 2);
    // Per get, in microseconds: the decode both pay, and what is left of each side's get.
    const double decode = microseconds(decodes);
    const double ownGet = microseconds(ours.getPerSecond) - decode;
    const double rawBytes = microseconds(raw.getBytesPerSecond);
    out << QString("JSON decode alone: %1/s, %2 us a record (counted apart: both sides pay it)\n")
               .arg(decodes, 0, 'f', 0)
               .arg(decode, 0, 'f', 2);
    const double storedBytes = microseconds(ours.getBytesPerSecond);
    out << QString("get without the JSON decode: DataBase %1 us, raw leveldb bytes-only %2 us: %3x; of DataBase's, "
                   "%4 us is leveldb reading the stored form alone (88-character digest keys, Base64 cipher texts), "
                   "%5 us the key digest, Base64 and AES\n")
               .arg(ownGet, 0, 'f', 2)
               .arg(rawBytes, 0, 'f', 2)
               .arg(ownGet / rawBytes, 0, 'f', 2)
               .arg(storedBytes, 0, 'f', 2)
               .arg(ownGet - storedBytes, 0, 'f', 2);
    return 0;
}
