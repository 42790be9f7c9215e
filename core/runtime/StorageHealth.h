#pragma once

#include <QObject>
#include <QString>

// Whether the device's stores can be written: every store reports each write's outcome
// here, so that the messaging layer can hold back what it could not record and the
// interface can tell the user once that the disk is full. The full state begins with the
// first write refused for want of space and ends only when a probe finds room (a full disk
// still takes a small write into a page a file already has). A process-wide object made on
// first use; its state is safe to read and report from any thread, and `fullChanged`
// reaches receivers on other threads queued.
class StorageHealth : public QObject
{
    Q_OBJECT

public:
    static StorageHealth *instance();

    // A store's write: failed or not, and whether it failed for want of space (a full
    // disk or a used-up quota).
    static void noteWrite(bool written, bool noSpace = false);
    // Whether a write failed for want of space since the last probe that found room.
    static bool isFull();
    // Writes that failed on the calling thread since it started: work that compares the
    // figure before and after itself learns whether it could store what it took.
    static quint64 failedWritesOnThisThread();
    // Writes and removes a small file in `folder` (made when missing): what a start does
    // before any store has written. False when the file could not be written; a lack of
    // space also sets the full state, a success ends it.
    static bool probe(const QString &folder);
    // Whether an error number stands for a lack of space.
    static bool isNoSpaceError(int errorNumber);
    // A store found part of what it held lost (damaged files): the user is told, once a run.
    static void noteHistoryDamaged();
    // Whether a store found part of its history lost in this run.
    static bool isHistoryDamaged();

signals:
    // The full state began (true) or ended (false).
    void fullChanged(bool full);
    // The first store of the run found part of its history lost.
    void historyDamaged();

private:
    StorageHealth() = default;
    static void setFull(bool full);
};
