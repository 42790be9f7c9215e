#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace leveldb {
class DB;
class Env;
class Logger;
struct Options;
class Status;
}

// A small typed layer over one leveldb folder: every value is stored as the compact JSON
// object {"data": <text>, "type": "primitive" | "bytearray"}. Used by DataBase (and by tests
// that must write records exactly as older versions did). A write that fails (a full disk)
// may leave part of itself at the end of leveldb's log, after which leveldb would go on
// appending, and a later opening would drop what follows the torn part: the store writes
// again only once it has been opened on a fresh log, which drops the torn part cleanly; so
// does a store whose log held damaged records that its opening passed over.
// Every write's outcome goes to `StorageHealth`. Not thread-safe; owned by one user at a
// time.
class LevelDbStore
{
public:
    enum ValueType { Primitive, ByteArray };

    LevelDbStore();
    ~LevelDbStore();
    LevelDbStore(const LevelDbStore &) = delete;
    LevelDbStore &operator=(const LevelDbStore &) = delete;

    // Changing the path of an open store closes it.
    void setFilePath(const QString &path);
    QString filePath() const { return m_path; }

    // Creates the folder (and missing parents) private to the user, then opens or creates
    // the database in it. After a failed write (of this object, or of any earlier one a
    // mark in the folder tells of) it opens on a fresh log; when that cannot be written
    // (the disk is still full) it opens for reading and refuses writes until it can. So
    // does a store whose opening must write its logs into a table first, which a full disk
    // refuses: what that opening writes is kept in memory, the files stay as they are.
    bool open();
    bool isOpened() const { return m_db != nullptr; }
    // Whether the last open failed on damaged files, the one case repair is for; a
    // database held by another is not damaged and must not be repaired under its holder.
    bool openFoundDamage() const { return m_openFoundDamage; }
    // Whether a read since the store opened met a damaged block (its records read as missing).
    bool readFoundDamage() const { return m_readFoundDamage; }
    void close();

    // The UTF-8 bytes of the record's "data" text; defaultValue when the key is absent,
    // the store is closed or the record is no wrapper object.
    QByteArray value(const QByteArray &key, const QByteArray &defaultValue = QByteArray()) const;
    bool contains(const QByteArray &key) const;
    // The keys of every record, in key order; empty when closed.
    QList<QByteArray> keys() const;
    // Whether the open store holds no record at all; false when closed.
    bool isEmpty() const;
    // text is UTF-8; a byte array is cut at its first zero byte. Written at once, without
    // reading what the key held.
    bool put(const QByteArray &key, const QByteArray &text, ValueType type = Primitive);
    // The same, but a record that already holds the same bytes is not written again (and
    // counts as success): for records rewritten often with the same value.
    bool putIfChanged(const QByteArray &key, const QByteArray &text, ValueType type = Primitive);
    // Primitive records written in one atomic write: all of them, or none when it fails.
    bool putAll(const QVector<QPair<QByteArray, QByteArray>> &records);
    // Primitive records written and keys removed in one atomic write: all, or none.
    bool write(const QVector<QPair<QByteArray, QByteArray>> &records, const QList<QByteArray> &removed);
    bool remove(const QByteArray &key);
    // Whether writes wait for the store to be opened on a fresh log (see the class comment).
    bool needsFreshLog() const { return m_needsFreshLog; }
    // Copies every record into a fresh store beside this one, under the key `movedKey` gives
    // it (its own key when the result is empty; a record already under the new key keeps
    // its value), and puts the copy in this store's place: no file the old store wrote stays,
    // so no key it ever held (in a table's bounds or a manifest's compaction points) is left
    // on disk. A kill at any step leaves the old store or the copy whole, and the next
    // opening finishes the swap or drops the unfinished copy. False when closed or the copy
    // could not be written (the store then stays as it was, open), or when the copy could
    // not be opened in its place (closed then).
    bool rewrite(const std::function<QByteArray(const QByteArray &key)> &movedKey);

    // Deletes the database at path (its files and folder); clears this store's path first
    // when it is that path.
    bool destroy(const QString &path);
    static bool repair(const QString &path);
    // Writes what every open store took in since this last ran from its write buffer (up
    // to 4 MB a store, kept until it fills) into its tables, so the buffer's memory is freed.
    // Safe from any thread, also while the stores' owners use them; runs before the process
    // hands free pages back once it has been quiet (`HeapReturn`).
    static void writeOutBuffers();

    // The exact bytes stored for a value (exposed for format checks).
    static QByteArray encodeValue(const QByteArray &text, ValueType type);
    static QByteArray decodeValue(const QByteArray &stored, bool *ok = nullptr);

private:
    bool openReusingLogs(bool reuseLogs);
    // Writes the rewritten copy into `folder`; false, the folder's remains left to the
    // caller, when a write fails.
    bool writeCopy(const QString &folder, const std::function<QByteArray(const QByteArray &key)> &movedKey) const;
    // Opens the database at the path with the options and this store's report; the outcome.
    leveldb::Status openWith(leveldb::Options options);
    // After an opening that failed for want of space: the store as it is on disk, what the
    // opening writes kept in memory; writes wait as for a fresh log. False for a store that
    // is not there yet, or when that opening fails too.
    bool openReadingThrough();
    // The read's outcome; a damaged block is remembered.
    bool noteRead(const leveldb::Status &status) const;
    // False, the write counted as failed, while the store waits for a fresh log that it
    // still cannot open (while the disk is full, tried again once a second, or when a probe
    // finds room).
    bool readyToWrite();
    // Reports the write's outcome; a failure makes the store wait for a fresh log.
    bool wrote(const leveldb::Status &status);
    QString freshLogMarkPath() const;
    // Counts the store among those whose buffers `writeOutBuffers` writes out.
    void noteWritten();
    // Writes this store's buffer into its tables when it holds enough to be worth a table.
    void writeOutBuffer();

    // What leveldb tells while the database is open; outlives it.
    std::unique_ptr<leveldb::Logger> m_report;
    // The files a store opened for reading on a full disk is read through; outlives it.
    std::unique_ptr<leveldb::Env> m_overlay;
    std::unique_ptr<leveldb::DB> m_db;
    QString m_path;
    bool m_openFoundDamage = false;
    // Whether the last opening failed for want of space.
    bool m_openLackedSpace = false;
    mutable bool m_readFoundDamage = false;
    bool m_needsFreshLog = false;
    QElapsedTimer m_sinceFreshLogTried;
    // Whether the store is counted among the written ones.
    std::atomic<bool> m_written{false};
};
