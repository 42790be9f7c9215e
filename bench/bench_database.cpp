// Puts and gets 10,000 JSON records of about 1 KB through DataBase (hashed keys, AES,
// Base64, value wrapper) and through raw leveldb, and prints both rates and their ratio.
#include "runtime/DataBase.h"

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
};

double perSecond(qint64 nanoseconds)
{
    return kRecords * 1e9 / double(qMax<qint64>(nanoseconds, 1));
}

Rates runDataBase(const QVector<QJsonObject> &records)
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
    db.remove();
    return {perSecond(putTime), perSecond(getTime)};
}

Rates runRawLevelDb(const QVector<QJsonObject> &records, const QString &path)
{
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &opened).ok())
        return {0, 0};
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
    for (int i = 0; i < kRecords; ++i) {
        if (db->Get(leveldb::ReadOptions(), QByteArray::number(i).toStdString(), &stored).ok()
            && QJsonDocument::fromJson(QByteArray::fromStdString(stored)).isObject())
            ++found;
    }
    const qint64 getTime = timer.nsecsElapsed();
    if (found != kRecords)
        std::fprintf(stderr, "leveldb found %d of %d records\n", found, kRecords);
    return {perSecond(putTime), perSecond(getTime)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    QVector<QJsonObject> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records << recordFor(i);

    const Rates raw = runRawLevelDb(records, home.filePath("raw"));
    const Rates ours = runDataBase(records);
    QTextStream out(stdout);
    out << "records: " << kRecords << " of "
        << QJsonDocument(records.first()).toJson(QJsonDocument::Compact).size() << " bytes\n";
    out << QString("raw leveldb: put %1/s, get %2/s\n").arg(raw.putPerSecond, 0, 'f', 0).arg(raw.getPerSecond, 0, 'f', 0);
    out << QString("DataBase:    put %1/s, get %2/s\n").arg(ours.putPerSecond, 0, 'f', 0).arg(ours.getPerSecond, 0, 'f', 0);
    out << QString("ratio (raw / DataBase): put %1x, get %2x (aim: within 3x)\n")
               .arg(raw.putPerSecond / ours.putPerSecond, 0, 'f', 2)
               .arg(raw.getPerSecond / ours.getPerSecond, 0, 'f', 2);
    return 0;
}
