#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers every test executable may use.
namespace TestSupport {

#ifdef KELVANI_TEST_DATA_DIR
// The folder that holds the running test's source and its fixtures.
inline QString dataDir() { return QStringLiteral(KELVANI_TEST_DATA_DIR); }
#endif

#ifdef KELVANI_TEST_BINARY_DIR
// A program of the build, by its path below the build folder ("ui/kelvani-desktop").
inline QString builtProgram(const QString &relativePath)
{
    return QStringLiteral(KELVANI_TEST_BINARY_DIR "/") + relativePath;
}
#endif

// The test's private HOME (run-isolated.sh makes a fresh one for every test executable).
QString sandboxHome();

// A file's bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the file anew with `bytes`; false when it could not.
bool writeFile(const QString &path, const QByteArray &bytes);

// Starts a new measure of this process's peak resident size; false when the kernel refuses
// (the peak then counts from the process's start).
bool resetPeakResident();
// The process's peak resident size since the last reset (or its start), in bytes; -1 when
// it cannot be read.
qint64 peakResidentBytes();
// The process's resident size now, in bytes; -1 when it cannot be read.
qint64 residentBytes();
// What the allocator has handed out and not taken back, in bytes: every heap's blocks in
// use and the blocks of their own mappings.
qint64 liveHeapBytes();

// Every folder and file at or below root that its group or others may use in any way, as
// "<path> <octal mode>"; empty when all are the owner's only (what the user's data must be).
QStringList openToOthers(const QString &root);
// Sets the process's umask to the usual 022, so that what a test sees of modes does not
// depend on the runner's.
void useUsualUmask();

// Leaves in the runtime folder what a killed instance leaves there: its single-instance lock,
// naming a process that has ended (this one, still running, with `holderRuns`), and its
// socket file, which nobody listens on. False when a file could not be written.
bool leaveAbandonedInstanceLock(bool holderRuns = false);

// Makes the avatar queue, which widgets' pictures go through, give a failed file up at
// once and wait little, so a test of a refused download ends quickly.
void useQuickAvatarDownloads();

} // namespace TestSupport
