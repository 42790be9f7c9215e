#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class FullDisk;

// A store's log as a run that ended before its write buffer was written out leaves it:
// records in leveldb's own log past what an opening keeps in memory, so that the opening
// must first write them into a table. Test thread; the store must be closed.
namespace FullWriteBuffer {

// The value every padding record holds, in the store's value form read back.
QByteArray paddingText();

// Writes records "padding-<n>" (`paddingText`) into the store at `path` until its write
// buffer holds more than an opening keeps in memory, the last of them in one batch. With
// `disk`, then fills it and writes once more: writing the full buffer out fails, and an
// older log is left beside a new one. The keys written; empty when a step failed.
QList<QByteArray> leaveInLog(const QString &path, FullDisk *disk = nullptr);

} // namespace FullWriteBuffer
