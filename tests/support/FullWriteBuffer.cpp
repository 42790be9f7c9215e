#include "support/FullWriteBuffer.h"

#include "runtime/LevelDbStore.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <memory>
#include <string>

namespace {

// leveldb's own default, which the stores keep.
constexpr size_t kWriteBuffer = 4 * 1024 * 1024;
// Left below the buffer before the last batch, which takes it past.
constexpr size_t kBelowBuffer = 64 * 1024;
constexpr int kLastBatch = 512;

std::string keyOf(int n)
{
    return "padding-" + std::to_string(n);
}

} // namespace

namespace FullWriteBuffer {

QByteArray paddingText()
{
    return QByteArray(1000, 'p');
}

QList<QByteArray> leaveInLog(const QString &path, FullDisk *disk)
{
    QList<QByteArray> written;
    if (!QDir().mkpath(path))
        return {};
    leveldb::Options options;
    options.create_if_missing = true;
    options.write_buffer_size = kWriteBuffer;
    leveldb::DB *opened = nullptr;
    if (!leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &opened).ok())
        return {};
    const std::unique_ptr<leveldb::DB> db(opened);
    const std::string value = LevelDbStore::encodeValue(paddingText(), LevelDbStore::Primitive).toStdString();
    const auto buffered = [&] {
        std::string usage;
        return db->GetProperty("leveldb.approximate-memory-usage", &usage) ? size_t(std::stoull(usage)) : kWriteBuffer;
    };
    int n = 0;
    while (buffered() < kWriteBuffer - kBelowBuffer) {
        if (!db->Put(leveldb::WriteOptions(), keyOf(n), value).ok())
            return {};
        written << QByteArray::fromStdString(keyOf(n++));
    }
    // The room is looked at before a write: one batch takes the buffer past its size.
    leveldb::WriteBatch batch;
    for (int i = 0; i < kLastBatch; ++i, ++n) {
        batch.Put(keyOf(n), value);
        written << QByteArray::fromStdString(keyOf(n));
    }
    if (!db->Write(leveldb::WriteOptions(), &batch).ok())
        return {};
    if (disk) {
        // The next write starts a new log first; the full buffer's table then has no room.
        if (!disk->fill() || db->Put(leveldb::WriteOptions(), keyOf(n), value).ok())
            return {};
    }
    return written;
}

} // namespace FullWriteBuffer
