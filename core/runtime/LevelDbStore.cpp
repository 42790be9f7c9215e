#include "runtime/LevelDbStore.h"

#include "platform/HeapReturn.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/StorageHealth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringList>

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/filter_policy.h>
#include <leveldb/helpers/memenv.h>
#include <leveldb/write_batch.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kDataKey[] = "data";
const char kTypeKey[] = "type";
const char kPrimitiveWord[] = "primitive";
const char kByteArrayWord[] = "bytearray";
const char kPrefix[] = "{\"data\":\"";
const char kPrimitiveSuffix[] = "\",\"type\":\"primitive\"}";
const char kByteArraySuffix[] = "\",\"type\":\"bytearray\"}";
// An empty file in the store's folder: a write failed there, and the next opening must start
// a fresh log (leveldb leaves files it does not know alone).
const char kFreshLogMark[] = "/NEEDS-FRESH-LOG";
// How often a store that waits for a fresh log tries to open one while the disk is full.
constexpr qint64 kFreshLogRetryMs = 1000;

leveldb::Slice slice(const QByteArray &bytes)
{
    return leveldb::Slice(bytes.constData(), size_t(bytes.size()));
}

// Printable ASCII other than the quote and the backslash appears unchanged in compact JSON,
// so such text (every Base64 value) is wrapped and unwrapped without the JSON machinery.
constexpr std::array<bool, 256> escapedBytes()
{
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[size_t(byte)] = byte < 0x20 || byte > 0x7e || byte == '"' || byte == '\\';
    return table;
}
constexpr std::array<bool, 256> kEscaped = escapedBytes();

// Every stored value passes through here: one look-up a byte, the verdict taken once at the end.
bool needsNoEscaping(const QByteArray &text)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(text.constData());
    bool escaped = false;
    for (int i = 0; i < text.size(); ++i)
        escaped |= kEscaped[byte[i]];
    return !escaped;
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

leveldb::Status fileError(const std::string &name, int error)
{
    return leveldb::Status::IOError(name, std::strerror(error));
}

// A log or manifest leveldb appends to, through a small buffer. leveldb's own file holds 64 KB
// for each, and every open store keeps both open: nearly two megabytes for the stores of a
// start, for records of a few hundred bytes that are written out at once. Writes, flushes and
// syncs as leveldb's own (a new manifest's folder synced too, so it outlasts a power cut).
class SmallBufferFile : public leveldb::WritableFile
{
public:
    SmallBufferFile(std::string name, int descriptor)
        : m_name(std::move(name))
        , m_descriptor(descriptor)
        , m_manifest(m_name.find("/MANIFEST") != std::string::npos)
    {
    }
    ~SmallBufferFile() override
    {
        if (m_descriptor >= 0)
            Close();
    }

    leveldb::Status Append(const leveldb::Slice &data) override
    {
        if (m_used + data.size() > sizeof m_buffer) {
            const leveldb::Status flushed = Flush();
            if (!flushed.ok() || data.size() > sizeof m_buffer)
                return flushed.ok() ? writeAll(data.data(), data.size()) : flushed;
        }
        std::memcpy(m_buffer + m_used, data.data(), data.size());
        m_used += data.size();
        return leveldb::Status::OK();
    }
    leveldb::Status Close() override
    {
        leveldb::Status status = Flush();
        if (::close(m_descriptor) < 0 && status.ok())
            status = fileError(m_name, errno);
        m_descriptor = -1;
        return status;
    }
    leveldb::Status Flush() override
    {
        const size_t used = m_used;
        m_used = 0;
        return writeAll(m_buffer, used);
    }
    leveldb::Status Sync() override
    {
        if (m_manifest) {
            const std::string folder = m_name.substr(0, m_name.rfind('/'));
            const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0)
                return fileError(folder, errno);
            const bool synced = ::fsync(descriptor) == 0;
            const int error = errno;
            ::close(descriptor);
            if (!synced)
                return fileError(folder, error);
        }
        const leveldb::Status flushed = Flush();
        if (!flushed.ok())
            return flushed;
        return ::fdatasync(m_descriptor) == 0 ? leveldb::Status::OK() : fileError(m_name, errno);
    }

private:
    leveldb::Status writeAll(const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t written = ::write(m_descriptor, data, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return fileError(m_name, errno);
            }
            data += written;
            size -= size_t(written);
        }
        return leveldb::Status::OK();
    }

    const std::string m_name;
    int m_descriptor;
    const bool m_manifest;
    size_t m_used = 0;
    char m_buffer[4096];
};

// Whether leveldb keeps the file open for the store's life: its log and its manifest. A table
// is written once, by a compaction, and closed; it keeps leveldb's larger buffer.
bool isKeptOpen(const std::string &name)
{
    const size_t slash = name.rfind('/');
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    return file.compare(0, 8, "MANIFEST") == 0
           || (file.size() > 4 && file.compare(file.size() - 4, 4, ".log") == 0);
}

// leveldb makes every file of a store 0644, whatever the folder: each is narrowed to its
// owner as it is made, so that the store stays private should its folder's mode change.
class OwnerOnlyFilesEnv : public leveldb::EnvWrapper
{
public:
    OwnerOnlyFilesEnv() : EnvWrapper(leveldb::Env::Default()) {}

    leveldb::Status NewWritableFile(const std::string &name, leveldb::WritableFile **result) override
    {
        if (isKeptOpen(name))
            return narrowed(name, openSmallBuffered(name, O_TRUNC, result));
        return narrowed(name, target()->NewWritableFile(name, result));
    }
    leveldb::Status NewAppendableFile(const std::string &name, leveldb::WritableFile **result) override
    {
        if (isKeptOpen(name))
            return narrowed(name, openSmallBuffered(name, O_APPEND, result));
        return narrowed(name, target()->NewAppendableFile(name, result));
    }
    leveldb::Status NewLogger(const std::string &name, leveldb::Logger **result) override
    {
        return narrowed(name, target()->NewLogger(name, result));
    }
    leveldb::Status LockFile(const std::string &name, leveldb::FileLock **lock) override
    {
        return narrowed(name, target()->LockFile(name, lock));
    }

private:
    static leveldb::Status openSmallBuffered(const std::string &name, int mode, leveldb::WritableFile **result)
    {
        const int descriptor = ::open(name.c_str(), mode | O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (descriptor < 0) {
            *result = nullptr;
            return fileError(name, errno);
        }
        *result = new SmallBufferFile(name, descriptor);
        return leveldb::Status::OK();
    }
    static leveldb::Status narrowed(const std::string &name, const leveldb::Status &status)
    {
        if (status.ok())
            ::chmod(name.c_str(), S_IRUSR | S_IWUSR);
        return status;
    }
};

// The store's files as they are on disk, with whatever an opening writes kept in memory:
// for a store opened on a full disk whose logs leveldb must first write into a table (a log
// past its write buffer, or an older log beside the newest). Nothing on disk is written,
// renamed or removed, so the next opening with room finds every file as the last run left
// it. The store refuses writes while it reads through here (they would live in memory only).
class ReadingOverlayEnv : public leveldb::EnvWrapper
{
public:
    explicit ReadingOverlayEnv(leveldb::Env *disk)
        : EnvWrapper(disk)
        , m_memory(leveldb::NewMemEnv(disk))
    {
    }

    leveldb::Status NewSequentialFile(const std::string &name, leveldb::SequentialFile **result) override
    {
        if (inMemory(name))
            return m_memory->NewSequentialFile(name, result);
        return isHidden(name) ? notFound(name) : target()->NewSequentialFile(name, result);
    }
    leveldb::Status NewRandomAccessFile(const std::string &name, leveldb::RandomAccessFile **result) override
    {
        if (inMemory(name))
            return m_memory->NewRandomAccessFile(name, result);
        return isHidden(name) ? notFound(name) : target()->NewRandomAccessFile(name, result);
    }
    leveldb::Status NewWritableFile(const std::string &name, leveldb::WritableFile **result) override
    {
        return m_memory->NewWritableFile(name, result);
    }
    leveldb::Status NewAppendableFile(const std::string &name, leveldb::WritableFile **result) override
    {
        // Appending to a file on disk would need its bytes in memory first: refused, which an
        // opening takes as "write a new one".
        if (!inMemory(name) && !isHidden(name) && target()->FileExists(name))
            return leveldb::Status::IOError(name, "read through");
        return m_memory->NewAppendableFile(name, result);
    }
    bool FileExists(const std::string &name) override
    {
        return inMemory(name) || (!isHidden(name) && target()->FileExists(name));
    }
    leveldb::Status GetChildren(const std::string &folder, std::vector<std::string> *result) override
    {
        const leveldb::Status listed = target()->GetChildren(folder, result);
        if (!listed.ok())
            return listed;
        std::vector<std::string> inMemoryNames;
        m_memory->GetChildren(folder, &inMemoryNames);
        std::vector<std::string> children;
        for (const std::string &child : *result) {
            if (!isHidden(folder + '/' + child) && !inMemory(folder + '/' + child))
                children.push_back(child);
        }
        children.insert(children.end(), inMemoryNames.begin(), inMemoryNames.end());
        *result = std::move(children);
        return leveldb::Status::OK();
    }
    leveldb::Status RemoveFile(const std::string &name) override
    {
        if (inMemory(name))
            return m_memory->RemoveFile(name);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hidden.insert(name);
        return leveldb::Status::OK();
    }
    leveldb::Status CreateDir(const std::string &) override { return leveldb::Status::OK(); }
    leveldb::Status RemoveDir(const std::string &) override { return leveldb::Status::OK(); }
    leveldb::Status GetFileSize(const std::string &name, uint64_t *size) override
    {
        if (inMemory(name))
            return m_memory->GetFileSize(name, size);
        return isHidden(name) ? notFound(name) : target()->GetFileSize(name, size);
    }
    leveldb::Status RenameFile(const std::string &from, const std::string &to) override
    {
        // An opening renames only files it wrote itself (the new CURRENT).
        if (!inMemory(from))
            return leveldb::Status::IOError(from, "read through");
        return m_memory->RenameFile(from, to);
    }

private:
    bool inMemory(const std::string &name) { return m_memory->FileExists(name); }
    bool isHidden(const std::string &name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_hidden.count(name) != 0;
    }
    static leveldb::Status notFound(const std::string &name) { return leveldb::Status::NotFound(name, "removed"); }

    const std::unique_ptr<leveldb::Env> m_memory;
    std::mutex m_mutex;
    // Files on disk the opening removed, as far as it can tell.
    std::set<std::string> m_hidden;
};

// leveldb words a system error as strerror does, in this process's locale.
bool isNoSpace(const leveldb::Status &status)
{
    if (!status.IsIOError())
        return false;
    const std::string text = status.ToString();
    return text.find(std::strerror(ENOSPC)) != std::string::npos || text.find(std::strerror(EDQUOT)) != std::string::npos;
}

// Hears what leveldb tells while a store is open. Records of the log that it passes over
// while opening (damaged bytes, not the end a kill or a full disk tore off, which it ends at
// quietly) say that the log must not be written on: the next opening would stop reading at
// the damage again and lose what follows.
class StoreReport : public leveldb::Logger
{
public:
    void Logv(const char *format, std::va_list arguments) override
    {
        char line[512];
        std::vsnprintf(line, sizeof line, format, arguments);
        if (std::strstr(line, "dropping") != nullptr)
            m_droppedLogRecords = true;
    }
    bool droppedLogRecords() const { return m_droppedLogRecords; }

private:
    std::atomic<bool> m_droppedLogRecords{false};
};

// Every block read is checked against its checksum: a damaged block of a table file reads
// as an error (the record as missing), never as records made of its damaged bytes.
leveldb::ReadOptions checkedReads()
{
    leveldb::ReadOptions options;
    options.verify_checksums = true;
    return options;
}

// The stores written since their buffers were last written out. Never destroyed: a pool
// thread may write them out while the process ends, after static objects are gone.
struct WrittenStores {
    QMutex mutex;
    QSet<LevelDbStore *> stores;
};

WrittenStores &writtenStores()
{
    static WrittenStores *written = [] {
        HeapReturn::addReleaser(&LevelDbStore::writeOutBuffers);
        return new WrittenStores;
    }();
    return *written;
}

// Below this a buffer is left to fill: each writing out makes a table and starts a new log,
// and a few small records are not worth either.
constexpr quint64 kBufferWorthWritingOut = 64 * 1024;
// A key past every key a store holds (UTF-8 text and Base64 never hold the byte 0xff):
// compacting the range it alone spans writes the buffer out and touches no table.
const std::string kPastEveryKey(8, '\xff');

// A rewrite's copy beside its store: being written, finished (it takes the store's place at
// the next opening, should the swap be cut short), and the store it replaces until it goes.
const char kCopyingSuffix[] = ".copying";
const char kCopiedSuffix[] = ".copied";
const char kReplacedSuffix[] = ".replaced";
// What a rewrite writes at once into its copy.
constexpr size_t kCopyBatchBytes = 1024 * 1024;

// A rename is what makes each step of a swap whole: the folder is under one name or the
// other, never half moved. Synced, so that the new names outlast a power cut too.
bool renameFolder(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        KLOG(Logger::Warning, QStringLiteral("store folder not renamed: %1: ").arg(QString::fromLocal8Bit(std::strerror(errno))) + from);
        return false;
    }
    const int folder = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void removeFolder(const QString &path)
{
    if (QFileInfo::exists(path) && !QDir(path).removeRecursively())
        KLOG(Logger::Warning, QStringLiteral("store folder not removed: ") + path);
}

// What a rewrite cut short left beside a store: an unfinished copy is dropped, a finished one
// takes the store's place, and the store it replaced goes. False when the store's own folder
// could not be settled (a rename failed): it must not be opened then, or an empty store
// would be made in the place of the copy.
bool settleRewrite(const QString &path)
{
    const QString copied = path + QLatin1String(kCopiedSuffix);
    const QString replaced = path + QLatin1String(kReplacedSuffix);
    removeFolder(path + QLatin1String(kCopyingSuffix));
    if (QFileInfo::exists(copied)) {
        if (QFileInfo::exists(path)) {
            removeFolder(replaced);
            if (!renameFolder(path, replaced))
                return false;
        }
        if (!renameFolder(copied, path))
            return false;
    }
    if (!QFileInfo::exists(replaced))
        return true;
    // A replaced store without its copy: nothing else moves a store aside, yet it is all
    // there is of the store's records.
    if (!QFileInfo::exists(path))
        return renameFolder(replaced, path);
    removeFolder(replaced);
    return true;
}

leveldb::Env *diskEnv()
{
    static OwnerOnlyFilesEnv env;
    return &env;
}

leveldb::Options storeOptions()
{
    leveldb::Options options;
    options.env = diskEnv();
    options.filter_policy = bloomFilter();
    return options;
}

} // namespace

LevelDbStore::LevelDbStore() = default;

LevelDbStore::~LevelDbStore()
{
    close();
}

void LevelDbStore::setFilePath(const QString &path)
{
    if (path != m_path) {
        close();
        // Another folder keeps its own mark.
        m_needsFreshLog = false;
    }
    m_path = path;
}

QString LevelDbStore::freshLogMarkPath() const
{
    return m_path + QLatin1String(kFreshLogMark);
}

bool LevelDbStore::open()
{
    m_openFoundDamage = false;
    if (m_db)
        return true;
    if (!m_needsFreshLog && !m_path.isEmpty() && QFile::exists(freshLogMarkPath()))
        m_needsFreshLog = true;
    if (!m_needsFreshLog) {
        if (!openReusingLogs(true))
            return openReadingThrough();
        if (!static_cast<const StoreReport *>(m_report.get())->droppedLogRecords())
            return true;
        KLOG(Logger::Warning, QStringLiteral("damaged log records passed over, opening on a fresh log: ") + m_path);
        close();
        m_needsFreshLog = true;
    }
    m_sinceFreshLogTried.start();
    if (openReusingLogs(false)) {
        m_needsFreshLog = false;
        QFile::remove(freshLogMarkPath());
        return true;
    }
    if (m_openFoundDamage)
        return false;
    // No room for a fresh log yet: what is stored stays readable, and writes wait.
    return openReusingLogs(true) || openReadingThrough();
}

bool LevelDbStore::openReadingThrough()
{
    if (m_db || !m_openLackedSpace || m_openFoundDamage)
        return false;
    m_overlay = std::make_unique<ReadingOverlayEnv>(diskEnv());
    leveldb::Options options = storeOptions();
    options.env = m_overlay.get();
    // Only a store that is there: a new one has nothing to read.
    options.create_if_missing = false;
    options.reuse_logs = false;
    if (!openWith(options).ok()) {
        m_overlay.reset();
        return false;
    }
    KLOG(Logger::Warning, QStringLiteral("no room to open, opened for reading: ") + m_path);
    // Writes wait for an opening with room, tried as for a fresh log.
    m_needsFreshLog = true;
    m_sinceFreshLogTried.start();
    return true;
}

bool LevelDbStore::readyToWrite()
{
    if (!m_db)
        return false;
    if (!m_needsFreshLog)
        return true;
    // While the disk is known to be full, a fresh log is tried only now and then, or at once
    // when a probe (a page written into the store's folder: a few calls that fail at once on
    // a full disk) finds room.
    if (!StorageHealth::isFull() || !m_sinceFreshLogTried.isValid()
        || m_sinceFreshLogTried.elapsed() >= kFreshLogRetryMs || StorageHealth::probe(m_path)) {
        close();
        open();
        if (m_db && !m_needsFreshLog)
            return true;
    }
    // Not stored, though nothing was tried: no news of the disk's room.
    StorageHealth::noteWrite(false);
    return false;
}

bool LevelDbStore::wrote(const leveldb::Status &status)
{
    if (status.ok()) {
        StorageHealth::noteWrite(true);
        noteWritten();
        return true;
    }
    const bool noSpace = isNoSpace(status);
    if (!m_needsFreshLog) {
        m_needsFreshLog = true;
        m_sinceFreshLogTried.start();
        // An empty file takes no space a full disk lacks; should even that fail, this object
        // still knows, and only a later run's opening would reuse the log.
        QFile mark(freshLogMarkPath());
        mark.open(QIODevice::WriteOnly);
    }
    StorageHealth::noteWrite(false, noSpace);
    return false;
}

bool LevelDbStore::openReusingLogs(bool reuseLogs)
{
    m_openFoundDamage = false;
    m_openLackedSpace = false;
    m_readFoundDamage = false;
    if (m_db)
        return true;
    if (m_path.isEmpty() || !settleRewrite(m_path) || !PrivatePaths::makeFolder(m_path))
        return false;
    leveldb::Options options = storeOptions();
    options.create_if_missing = true;
    options.reuse_logs = reuseLogs;
    const leveldb::Status status = openWith(options);
    m_openLackedSpace = isNoSpace(status);
    if (status.ok())
        return true;
    m_openFoundDamage = status.IsCorruption();
    if (m_openLackedSpace)
        StorageHealth::noteWrite(false, true);
    return false;
}

leveldb::Status LevelDbStore::openWith(leveldb::Options options)
{
    // Made anew for each opening, while no database uses the one before.
    m_report = std::make_unique<StoreReport>();
    options.info_log = m_report.get();
    leveldb::DB *db = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options, QFile::encodeName(m_path).toStdString(), &db);
    if (!status.ok()) {
        KLOG(Logger::Warning, QStringLiteral("not opened: %1: ").arg(QString::fromStdString(status.ToString())) + m_path);
        return status;
    }
    m_db.reset(db);
    return status;
}

void LevelDbStore::close()
{
    if (m_written.load()) {
        // Waits while the buffer is being written out, which needs the database.
        WrittenStores &written = writtenStores();
        QMutexLocker lock(&written.mutex);
        written.stores.remove(this);
        m_written = false;
    }
    m_db.reset();
    // After the database that reads through it.
    m_overlay.reset();
}

void LevelDbStore::noteWritten()
{
    if (m_written.exchange(true))
        return;
    WrittenStores &written = writtenStores();
    QMutexLocker lock(&written.mutex);
    written.stores.insert(this);
}

void LevelDbStore::writeOutBuffers()
{
    // On a full disk the table could not be written, and the failure would refuse the
    // store's next writes until it is opened again.
    if (StorageHealth::isFull())
        return;
    WrittenStores &written = writtenStores();
    QMutexLocker lock(&written.mutex);
    for (LevelDbStore *store : qAsConst(written.stores)) {
        // Marked written until its buffer is out: a store closing meanwhile sees the mark and
        // waits for the lock, instead of taking the database from under the writing out.
        store->writeOutBuffer();
        store->m_written = false;
    }
    written.stores.clear();
}

void LevelDbStore::writeOutBuffer()
{
    // Counted among the written stores, the store is open: closing it waits for the lock.
    std::string usage;
    if (!m_db->GetProperty("leveldb.approximate-memory-usage", &usage) || std::stoull(usage) < kBufferWorthWritingOut)
        return;
    const leveldb::Slice past(kPastEveryKey);
    m_db->CompactRange(&past, &past);
}

QByteArray LevelDbStore::value(const QByteArray &key, const QByteArray &defaultValue) const
{
    if (!m_db)
        return defaultValue;
    std::string stored;
    if (!noteRead(m_db->Get(checkedReads(), slice(key), &stored)))
        return defaultValue;
    bool ok = false;
    // Read in place: the text is copied out once, not the whole record first.
    const QByteArray text = decodeValue(QByteArray::fromRawData(stored.data(), int(stored.size())), &ok);
    return ok ? text : defaultValue;
}

bool LevelDbStore::contains(const QByteArray &key) const
{
    std::string stored;
    return m_db && noteRead(m_db->Get(checkedReads(), slice(key), &stored));
}

QList<QByteArray> LevelDbStore::keys() const
{
    QList<QByteArray> found;
    if (!m_db)
        return found;
    const std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(checkedReads()));
    for (it->SeekToFirst(); it->Valid(); it->Next())
        found.append(QByteArray(it->key().data(), int(it->key().size())));
    noteRead(it->status());
    return found;
}

bool LevelDbStore::noteRead(const leveldb::Status &status) const
{
    if (status.IsCorruption())
        m_readFoundDamage = true;
    return status.ok();
}

bool LevelDbStore::isEmpty() const
{
    if (!m_db)
        return false;
    const std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(checkedReads()));
    it->SeekToFirst();
    return !it->Valid() && it->status().ok();
}

bool LevelDbStore::put(const QByteArray &key, const QByteArray &text, ValueType type)
{
    return readyToWrite() && wrote(m_db->Put(leveldb::WriteOptions(), slice(key), slice(encodeValue(text, type))));
}

bool LevelDbStore::putIfChanged(const QByteArray &key, const QByteArray &text, ValueType type)
{
    if (!m_db)
        return false;
    const QByteArray encoded = encodeValue(text, type);
    std::string stored;
    if (m_db->Get(checkedReads(), slice(key), &stored).ok()
        && stored.size() == size_t(encoded.size())
        && stored.compare(0, stored.size(), encoded.constData(), stored.size()) == 0)
        return true;
    return readyToWrite() && wrote(m_db->Put(leveldb::WriteOptions(), slice(key), slice(encoded)));
}

bool LevelDbStore::putAll(const QVector<QPair<QByteArray, QByteArray>> &records)
{
    return write(records, {});
}

bool LevelDbStore::write(const QVector<QPair<QByteArray, QByteArray>> &records, const QList<QByteArray> &removed)
{
    if (!readyToWrite())
        return false;
    leveldb::WriteBatch batch;
    for (const auto &record : records)
        batch.Put(slice(record.first), slice(encodeValue(record.second, Primitive)));
    for (const QByteArray &key : removed)
        batch.Delete(slice(key));
    return wrote(m_db->Write(leveldb::WriteOptions(), &batch));
}

bool LevelDbStore::remove(const QByteArray &key)
{
    return readyToWrite() && wrote(m_db->Delete(leveldb::WriteOptions(), slice(key)));
}

bool LevelDbStore::rewrite(const std::function<QByteArray(const QByteArray &key)> &movedKey)
{
    if (!m_db)
        return false;
    const QString copying = m_path + QLatin1String(kCopyingSuffix);
    removeFolder(copying);
    if (!writeCopy(copying, movedKey)) {
        KLOG(Logger::Warning, QStringLiteral("store not rewritten, its copy could not be written: ") + m_path);
        removeFolder(copying);
        return false;
    }
    // Whole from here: the next opening puts the copy in the store's place.
    const QString copied = m_path + QLatin1String(kCopiedSuffix);
    if (!renameFolder(copying, copied)) {
        removeFolder(copying);
        return false;
    }
    close();
    // The copy was never written on after a failure.
    m_needsFreshLog = false;
    QFile::remove(freshLogMarkPath());
    return openReusingLogs(true) && !QFileInfo::exists(copied);
}

bool LevelDbStore::writeCopy(const QString &folder,
                             const std::function<QByteArray(const QByteArray &key)> &movedKey) const
{
    if (!PrivatePaths::makeFolder(folder))
        return false;
    leveldb::Options options = storeOptions();
    options.create_if_missing = true;
    options.error_if_exists = true;
    StoreReport report;
    options.info_log = &report;
    leveldb::DB *opened = nullptr;
    leveldb::Status status = leveldb::DB::Open(options, QFile::encodeName(folder).toStdString(), &opened);
    if (!status.ok()) {
        StorageHealth::noteWrite(false, isNoSpace(status));
        return false;
    }
    const std::unique_ptr<leveldb::DB> copy(opened);
    leveldb::WriteBatch batch;
    {
        const std::unique_ptr<leveldb::Iterator> it(m_db->NewIterator(checkedReads()));
        for (it->SeekToFirst(); it->Valid() && status.ok(); it->Next()) {
            const QByteArray key = QByteArray::fromRawData(it->key().data(), int(it->key().size()));
            QByteArray to = movedKey(key);
            std::string held;
            if (to.isEmpty())
                to = key;
            else if (to != key && m_db->Get(checkedReads(), slice(to), &held).ok())
                continue;
            batch.Put(slice(to), it->value());
            if (batch.ApproximateSize() >= kCopyBatchBytes) {
                status = copy->Write(leveldb::WriteOptions(), &batch);
                batch.Clear();
            }
        }
        if (!it->status().ok())
            return false;
    }
    // The last write is synced, and with it the log of every one before it.
    leveldb::WriteOptions synced;
    synced.sync = true;
    if (status.ok())
        status = copy->Write(synced, &batch);
    StorageHealth::noteWrite(status.ok(), isNoSpace(status));
    return status.ok();
}

bool LevelDbStore::destroy(const QString &path)
{
    if (path == m_path) {
        close();
        m_path.clear();
        m_needsFreshLog = false;
    }
    // A copy a rewrite left would otherwise take the removed store's place at its next opening.
    for (const char *suffix : {kCopyingSuffix, kCopiedSuffix, kReplacedSuffix})
        removeFolder(path + QLatin1String(suffix));
    QFile::remove(path + QLatin1String(kFreshLogMark));
    const bool destroyed = leveldb::DestroyDB(QFile::encodeName(path).toStdString(),
                                              leveldb::Options()).ok();
    // leveldb leaves the folder when something else is in it; only an empty one goes.
    QDir().rmdir(path);
    return destroyed;
}

bool LevelDbStore::repair(const QString &path)
{
    return leveldb::RepairDB(QFile::encodeName(path).toStdString(), storeOptions()).ok();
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
