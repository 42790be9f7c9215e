/*
 * Builds zip archives in memory, hands them to a sticker package installer as finished downloads,
 * and checks the signals it sends and the files it leaves on disk. A data-driven test gets its
 * archive from the matching _data function; the hostile and cap tests also run the archive reader
 * directly, because the installer's error signal carries just the package id and not the reason.
 * The tests share one temporary root, filled by init() and emptied by cleanup(), so each starts
 * from the same tree. Outcomes arrive through the event loop, so a test has to spin it while it
 * waits.
 */
#include "support/HeldThreadPool.h"
#include "support/StickerZip.h"
#include "support/TestSupport.h"

#include "model/sticker/StickerMetaTypes.h"
#include "model/sticker/StickerPaths.h"
#include "stickers/StickerArchive.h"
#include "stickers/StickerPackageInstaller.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Entry names such as "p1.xml" and "p1_xxhdpi/" are spelled out in the tests, so a change of this
// id has to be made there as well.
const QString kId = QStringLiteral("p1");
using StickerZip::Entry;

// Archive entries take names and link targets as bytes, so paths built as QString are turned into
// UTF-8 first.
QByteArray name(const QString &text)
{
    return text.toUtf8();
}

// Every path below the root with its kind and size; links named as such.
QStringList tree(const QString &root)
{
    QStringList found;
    // Hidden brings in dot-named folders, System the FIFOs and broken links that QDir otherwise
    // leaves out. Without FollowSymlinks a link to a folder is listed but not entered, so the walk
    // stays below the root.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The link question comes first because isDir() and size() look through a link at its
        // target: a link to a folder would otherwise be listed as "dir".
        const QString kind = info.isSymLink() ? QStringLiteral("link") : info.isDir() ? QStringLiteral("dir")
                                                                                      : QString::number(info.size());
        // The root is cut off, so the sentinel's file reads "/Downloads/Stickers/sentinel/keep.txt
        // 9", 9 being the length of "untouched". This needs a root that is absolute and has no
        // closing slash.
        found << info.absoluteFilePath().mid(root.size()) + QLatin1Char(' ') + kind;
    }
    // The order of a directory walk is not defined, and callers compare whole lists.
    found.sort();
    return found;
}

// Stops at the first file with an exec bit for owner, group or others. Folders are left out, as
// their exec bit means permission to enter them.
bool hasExecBit(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
            return true;
    }
    return false;
}

} // namespace

// QtTest runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row; initTestCase() runs once before them all.
class tst_StickerInstaller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void validPackageIsInstalled();
    void hostileArchivesEndInError_data();
    void hostileArchivesEndInError();
    void capsHoldAtTheirEdge_data();
    void capsHoldAtTheirEdge();
    void entryNames_data();
    void entryNames();
    void descriptionFile_data();
    void descriptionFile();
    void reinstallReplacesTheEarlierInstall();
    void staleTemporaryArchiveDoesNotBlock();
    void handOversAreFirstInFirstOut();
    void waitingPackagesShowInstalling();
    void unsafePackageIdIsRefusedAtOnce();
    void removedStickerFolderIsMadeAgain();

private:
    // Writes the archive as a finished download and hands it over; waits for the outcome.
    bool install(StickerPackageInstaller &installer, const QByteArray &zip, const QString &id = kId);
    // Writes the bytes to a new file in m_downloads and returns its path.
    QString download(const QByteArray &zip);

    // Made once for the whole run; its path stays the same while cleanup() empties it between
    // tests.
    QTemporaryDir m_root;
    QTemporaryDir m_downloads;
    // The process's working directory while the tests run: nothing may appear in it.
    QTemporaryDir m_workingDir;
    QString m_stickers;
    // A folder beside the installed packages that no install has any business with; a change to it
    // shows in the tree comparisons.
    QString m_sentinel;
    // Goes on counting across tests, so several archives can wait in m_downloads at once without
    // overwriting each other.
    int m_downloadCount = 0;
};

void tst_StickerInstaller::initTestCase()
{
    registerStickerMetaTypes();
    QVERIFY(m_root.isValid());
    QVERIFY(m_downloads.isValid());
    // A relative path resolves against the current directory, so a stray write lands in this empty
    // folder, where tree() finds it. The && keeps the directory from being changed when the
    // temporary folder could not be made.
    QVERIFY(m_workingDir.isValid() && QDir::setCurrent(m_workingDir.path()));
    // New files take their mode from the process umask, so the permission checks would otherwise
    // depend on the shell that starts the test.
    TestSupport::useUsualUmask();
}

void tst_StickerInstaller::init()
{
    // Two levels below the root, so that names climbing out of a package still land in the
    // compared tree: "../../escape.png" taken from "Stickers/p1" would be "Downloads/escape.png".
    m_stickers = m_root.path() + QStringLiteral("/Downloads/Stickers");
    m_sentinel = m_stickers + QStringLiteral("/sentinel");
    QVERIFY(QDir().mkpath(m_sentinel));
    QFile mark(m_sentinel + QStringLiteral("/keep.txt"));
    QVERIFY(mark.open(QIODevice::WriteOnly));
    mark.write("untouched");
    mark.close();
    // A process-wide setting, so it is made here, before a test creates its installer.
    StickerPaths::setStickerFolder(m_stickers);
}

void tst_StickerInstaller::cleanup()
{
    QDir(m_root.path() + QStringLiteral("/Downloads")).removeRecursively();
    QDir(m_root.path()).removeRecursively();
    // QTemporaryDir creates its folder in the constructor alone; once removed it has to be made by
    // hand for the next init().
    QDir().mkpath(m_root.path());
}

// The counter is raised before use, so the first file is "download-1". The local QFile closes on
// return, which puts all bytes on disk before the caller hands the path on.
QString tst_StickerInstaller::download(const QByteArray &zip)
{
    const QString path = m_downloads.filePath(QStringLiteral("download-%1").arg(++m_downloadCount));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(zip);
    return path;
}

bool tst_StickerInstaller::install(StickerPackageInstaller &installer, const QByteArray &zip, const QString &id)
{
    // Both spies have to exist before the hand-over: a refused package id is reported from inside
    // downloadFinished(), and a later spy would miss it.
    QSignalSpy completed(&installer, &StickerPackageInstaller::completed);
    QSignalSpy failed(&installer, &StickerPackageInstaller::error);
    installer.downloadFinished(StickerPackageDownloadPair(id, QStringLiteral("http://x/a.zip")), download(zip));
    QDeadlineTimer deadline(20000);
    // qWait() runs the event loop in short steps, which lets the outcome be delivered. The loop
    // ends with the first signal of either kind or after 20 seconds.
    while (completed.size() + failed.size() == 0 && !deadline.hasExpired())
        QTest::qWait(5);
    // False stands for an error as well as for a timeout, so a test that expects an error has to
    // count that signal itself. True also requires that the installer holds no current package any
    // more.
    return completed.size() == 1 && installer.currentPackageId().isEmpty();
}

// A package archive lands in "Stickers/<id>/" with its images under "<id>_xxhdpi/", all the
// owner's only; the group comes from its description, the installer is idle again before it
// says so, and no staging folder or archive is left behind.
void tst_StickerInstaller::validPackageIsInstalled()
{
    StickerPackageInstaller installer;
    QSignalSpy completed(&installer, &StickerPackageInstaller::completed);
    // Starts non-empty, so the check below fails if the signal handler never ran.
    QString currentWhenCompleted = QStringLiteral("unset");
    // The id is read inside the handler because the state at the moment of the signal matters;
    // after install() returns, the installer would look idle either way.
    connect(&installer, &StickerPackageInstaller::completed, this,
            [&] { currentWhenCompleted = installer.currentPackageId(); });
    QVERIFY(install(installer, StickerZip::package(kId, 3)));
    QVERIFY(currentWhenCompleted.isEmpty());
    const StickerGroup group = completed.first().first().value<StickerGroup>();
    QCOMPARE(group.packageNumber(), kId);
    QCOMPARE(group.stickerItems().size(), 3);
    QVERIFY(QFileInfo(group.stickerOriginalImagePath(QStringLiteral("2"))).isFile());
    QCOMPARE(group.stickerOriginalImagePath(QStringLiteral("2")),
             m_stickers + QStringLiteral("/p1/p1_xxhdpi/2.png"));
    // Hidden is included so that a leftover dot-named folder would show. entryList() sorts by
    // name, hence "p1" before "sentinel".
    QCOMPARE(QDir(m_stickers).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("p1"), QStringLiteral("sentinel")}));
    // Lists the whole download folder, so no earlier test may leave an archive in it; this test is
    // declared first.
    QCOMPARE(QDir(m_downloads.path()).entryList(QDir::Files), QStringList());
    QCOMPARE(TestSupport::openToOthers(m_stickers + QStringLiteral("/p1")), QStringList());
}

// Every hostile archive ends in `error` with nothing written anywhere (the sentinel beside
// the install stays, no link appears, no staging folder is left, nothing lands in the working
// directory), and the next valid install of the same package succeeds.
void tst_StickerInstaller::hostileArchivesEndInError_data()
{
    QTest::addColumn<QByteArray>("archive");
    // What the archive reader alone makes of it; "extracted" where the description fails.
    QTest::addColumn<QString>("reading");

    // Most rows append one bad entry to this complete package, so the bad entry is the sole reason
    // for the refusal. Other rows use mid(1) to drop the first entry, which therefore has to be
    // the description.
    const QList<Entry> valid = StickerZip::packageEntries(kId);
    const QByteArray images = "p1_xxhdpi/";
    QTest::newRow("parent-climbing entry") << StickerZip::write(valid + QList<Entry>{StickerZip::file("../../escape.png", "x")}) << QStringLiteral("unsafe-name");
    // The first part is a plain folder name, so looking at the start of the name alone would let
    // this through.
    QTest::newRow("entry climbing from inside") << StickerZip::write(valid + QList<Entry>{StickerZip::file(images + "../../escape.png", "x")}) << QStringLiteral("unsafe-name");
    // Points into m_root, so a file written there would show in the compared tree. The path is
    // known from construction on, which matters because a data function runs before init().
    QTest::newRow("absolute entry") << StickerZip::write(valid + QList<Entry>{StickerZip::file(name(m_root.path() + "/abs.png"), "x")}) << QStringLiteral("unsafe-name");
    QTest::newRow("backslash name") << StickerZip::write(valid + QList<Entry>{StickerZip::file("..\\escape.png", "x")}) << QStringLiteral("unsafe-name");
    // Qt reads a name beginning with ":" as a resource path, which drops the folder joined
    // before it: such folders appeared in the working directory.
    QTest::newRow("folder named as a resource") << StickerZip::write(valid + QList<Entry>{StickerZip::folder(":outside_dir/")}) << QStringLiteral("unsafe-name");
    // The first part is ":..x", which is not "..", so a search for parent parts does not catch
    // this name.
    QTest::newRow("nested folder named as a resource") << StickerZip::write(valid + QList<Entry>{StickerZip::folder(":..x/nested/")}) << QStringLiteral("unsafe-name");
    QTest::newRow("file named as a resource") << StickerZip::write(valid + QList<Entry>{StickerZip::file(":outside.png", "x")}) << QStringLiteral("unsafe-name");
    // The entry's name is acceptable; its type is what gets refused, hence another outcome than in
    // the rows above.
    QTest::newRow("symlink entry") << StickerZip::write(valid + QList<Entry>{StickerZip::link(images + "up", "../../..")}) << QStringLiteral("unsupported-entry");
    // The order counts: the link comes first, so that "up/through.png" would be written into the
    // root through it. The second name has no bad part, so refusing the link is what stops it.
    QTest::newRow("symlink then a file through it")
        << StickerZip::write(valid + QList<Entry>{StickerZip::link(images + "up", name(m_root.path())),
                                                  StickerZip::file(images + "up/through.png", "x")}) << QStringLiteral("unsupported-entry");
    // Octal: 0010000 is the POSIX file type of a FIFO, 0644 its permissions.
    QTest::newRow("fifo entry") << StickerZip::write(valid + QList<Entry>{StickerZip::file(images + "pipe", "", 0010644)}) << QStringLiteral("unsupported-entry");
    // This entry alone is one byte over the cap, whatever the rest of the package adds;
    // capsHoldAtTheirEdge checks the exact edge.
    QTest::newRow("bomb over the size cap")
        << StickerZip::write(valid + QList<Entry>{StickerZip::zeros(images + "big.png", StickerArchive::kMaxTotalBytes + 1)}) << QStringLiteral("too-large");
    QList<Entry> crowd = valid;
    // The extra entries alone reach the cap, so the package's own entries take the total past it.
    for (int i = 0; i < StickerArchive::kMaxEntries; ++i)
        crowd << StickerZip::file(images + "e" + QByteArray::number(i), "x");
    QTest::newRow("too many entries") << StickerZip::write(crowd) << QStringLiteral("too-many-entries");
    Entry liar = StickerZip::file(images + "extra.png", QByteArray(4096, 'x'));
    // The archive declares 100 bytes where the data holds 4096, so the reader has to count what it
    // really unpacks.
    liar.declaredSize = 100;
    QTest::newRow("entry inflating past its declared size") << StickerZip::write(valid + QList<Entry>{liar}) << QStringLiteral("inflates-past-size");
    const QByteArray whole = StickerZip::package(kId);
    // A zip keeps its central directory at the end, so the first half of the file has none and
    // cannot be opened.
    QTest::newRow("truncated archive") << whole.left(whole.size() / 2) << QStringLiteral("cannot-open");
    Entry damaged = StickerZip::file(images + "extra.png", QByteArray(4096, 'x'));
    // A checksum can be judged only once the entry has been read to its end, so this row reaches
    // the refusal later than those refused by name or type.
    damaged.badCrc = true;
    QTest::newRow("checksum mismatch") << StickerZip::write(valid + QList<Entry>{damaged}) << QStringLiteral("corrupt");
    // Begins with the signature of a local file header, so a look at the first four bytes would
    // take it for a zip.
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 nothing here") << QStringLiteral("cannot-open");
    // From here on the archive itself unpacks without complaint, and the error has to come from
    // what the installer makes of the description. Here "p1.xml" is present but speaks of package
    // p2.
    QTest::newRow("package number other than the id")
        << StickerZip::write(QList<Entry>{StickerZip::file("p1.xml", StickerZip::description("p2", 2))} + valid.mid(1)) << QStringLiteral("extracted");
    QTest::newRow("image names with a separator")
        << StickerZip::write(QList<Entry>{StickerZip::file("p1.xml", StickerZip::description(kId, 2, "sub/"))} + valid.mid(1)) << QStringLiteral("extracted");
    QTest::newRow("image names with a parent part")
        << StickerZip::write(QList<Entry>{StickerZip::file("p1.xml", StickerZip::description(kId, 2, "../"))} + valid.mid(1)) << QStringLiteral("extracted");
    // Just one name is altered, so checking the first sticker alone would miss it. The row relies
    // on description() writing "2_t.png" as element text: without a match, replace() changes
    // nothing, the package installs and the row fails.
    QTest::newRow("one sticker's image in a parent folder")
        << StickerZip::write(QList<Entry>{StickerZip::file("p1.xml", StickerZip::description(kId, 2).replace(">2_t.png<", ">../../x<"))} + valid.mid(1))
        << QStringLiteral("extracted");
    QTest::newRow("one sticker's image in a subfolder")
        << StickerZip::write(QList<Entry>{StickerZip::file("p1.xml", StickerZip::description(kId, 2).replace(">1_t.png<", ">sub/1_t.png<"))} + valid.mid(1))
        << QStringLiteral("extracted");
    QTest::newRow("no description") << StickerZip::write(valid.mid(1)) << QStringLiteral("extracted");
    // "xp1.xml" contains "p1.xml", so the fallback of findDescriptionFile() picks it; the package
    // number inside is xp1 and not p1, which ends the install.
    QTest::newRow("only a longer description name")
        << StickerZip::write(QList<Entry>{StickerZip::file("xp1.xml", StickerZip::description("xp1", 2))} + valid.mid(1)) << QStringLiteral("extracted");
}

void tst_StickerInstaller::hostileArchivesEndInError()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, reading);
    QVERIFY(!archive.isEmpty());
    {
        // The reader runs alone first, in a folder that goes away with this block, to pin down the
        // reason for the refusal.
        QTemporaryDir scratch;
        QBuffer buffer(&archive);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(StickerArchive::outcomeName(StickerArchive::extract(&buffer, scratch.path()).outcome), reading);
    }
    // Checked before the installer runs, so a stray file found here comes from the reader.
    QCOMPARE(tree(m_workingDir.path()), QStringList());
    // Taken after init(), so it holds the sentinel and no package.
    const QStringList before = tree(m_root.path());

    StickerPackageInstaller installer;
    QSignalSpy failed(&installer, &StickerPackageInstaller::error);
    QVERIFY(!install(installer, archive));
    // install() also returns false on a timeout; this makes sure that an error was reported, and
    // once.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), kId);
    QCOMPARE(tree(m_root.path()), before);
    QCOMPARE(tree(m_workingDir.path()), QStringList());

    // The same installer object is used again, so this also shows that the error left it able to
    // take the next archive.
    QVERIFY(install(installer, StickerZip::package(kId)));
    QVERIFY(QFileInfo(m_stickers + QStringLiteral("/p1/p1_xxhdpi/1.png")).isFile());
    // tree() ends each line with a blank and the kind, so " link" finds a symbolic link anywhere
    // below the root.
    QVERIFY(!tree(m_root.path()).join(QLatin1Char('\n')).contains(QStringLiteral(" link")));
}

// An archive exactly at a cap is read; one entry or one byte more is refused, counted over
// all entries together.
void tst_StickerInstaller::capsHoldAtTheirEdge_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("reading");
    // Entries of one byte each, so the number of entries is what decides and not their size.
    const auto files = [](int count) {
        QList<Entry> entries;
        for (int i = 0; i < count; ++i)
            entries << StickerZip::file("e" + QByteArray::number(i), "x");
        return StickerZip::write(entries);
    };
    // The byte cap has to be even for this: with an odd one the two halves would sum to one less
    // than the cap, and the row meant to be one byte over would meet it exactly.
    const qint64 half = StickerArchive::kMaxTotalBytes / 2;
    QTest::newRow("entries at the cap") << files(StickerArchive::kMaxEntries) << QStringLiteral("extracted");
    QTest::newRow("one entry over") << files(StickerArchive::kMaxEntries + 1) << QStringLiteral("too-many-entries");
    QTest::newRow("bytes at the cap")
        << StickerZip::write({StickerZip::zeros("a", half), StickerZip::zeros("b", half)}) << QStringLiteral("extracted");
    // Each entry is well below the cap by itself; only a total kept across entries refuses the
    // second.
    QTest::newRow("one byte over, across entries")
        << StickerZip::write({StickerZip::zeros("a", half), StickerZip::zeros("b", half + 1)}) << QStringLiteral("too-large");
}

void tst_StickerInstaller::capsHoldAtTheirEdge()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, reading);
    QTemporaryDir scratch;
    QBuffer buffer(&archive);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const StickerArchive::Result result = StickerArchive::extract(&buffer, scratch.path());
    QCOMPARE(StickerArchive::outcomeName(result.outcome), reading);
    // A refused archive gives no partial file list, and an accepted one has to name its files.
    QCOMPARE(result.files.isEmpty(), !result.ok());
}

// The names an entry may have: relative, of plain parts; a folder's closing "/" is fine.
void tst_StickerInstaller::entryNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain file") << "p1.xml" << true;
    QTest::newRow("nested file") << "p1_xxhdpi/1.png" << true;
    QTest::newRow("folder") << "p1_xxhdpi/" << true;
    // Parts are judged whole: two dots within a longer name do not make a parent part.
    QTest::newRow("dots inside a name") << "a..b.png" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent part") << "a/../b" << false;
    QTest::newRow("parent alone") << ".." << false;
    QTest::newRow("current part") << "./a" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("double separator") << "a//b" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // Put together from pieces because a plain C string would end at the NUL and leave just "a".
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << false;
    QTest::newRow("a resource path") << ":outside_dir/" << false;
    QTest::newRow("a resource path with a parent part") << ":..x/nested/" << false;
    // A colon matters to Qt at the very start of a path, so one further in is allowed.
    QTest::newRow("a colon inside a part") << "p1_xxhdpi/a:b.png" << true;
}

void tst_StickerInstaller::entryNames()
{
    QFETCH(QString, entry);
    QFETCH(bool, safe);
    QCOMPARE(StickerArchive::isSafeEntryName(entry), safe);
}

// The description is "<id>.xml" at any depth first; a name merely containing it ("112.xml"
// for package 12) only when no exact one exists.
void tst_StickerInstaller::descriptionFile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    // "112.xml" contains "12.xml" and comes first in the list, so a search that took the first
    // containing name would return the wrong file.
    QTest::newRow("exact name wins over an earlier longer one")
        << "12" << QStringList{"112.xml", "12_xxhdpi/1.png", "12.xml"} << "12.xml";
    QTest::newRow("exact name at depth") << "12" << QStringList{"112.xml", "pack/12.xml"} << "pack/12.xml";
    QTest::newRow("containment as a fallback") << "12" << QStringList{"a.png", "112.xml"} << "112.xml";
    // Neither name contains "12.xml": one has another ending, the other an underscore in place of
    // the dot.
    QTest::newRow("none") << "12" << QStringList{"12.png", "12_xml"} << "";
}

void tst_StickerInstaller::descriptionFile()
{
    QFETCH(QString, id);
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QCOMPARE(StickerPackageInstaller::findDescriptionFile(id, files), found);
}

// Installing a package again replaces the earlier folder whole: a file only the first
// archive had is gone; files never carry exec bits, whatever the archive says.
void tst_StickerInstaller::reinstallReplacesTheEarlierInstall()
{
    StickerPackageInstaller installer;
    QList<Entry> first = StickerZip::packageEntries(kId);
    // Serves both checks: a file the second archive lacks, and one the archive marks as
    // executable.
    first << StickerZip::file("p1_xxhdpi/old.png", "old", StickerZip::kExecutableFile);
    QVERIFY(install(installer, StickerZip::write(first)));
    QVERIFY(QFileInfo(m_stickers + QStringLiteral("/p1/p1_xxhdpi/old.png")).isFile());
    // Has to come before the second install, which removes the one file that was marked
    // executable.
    QVERIFY(!hasExecBit(m_stickers));

    QVERIFY(install(installer, StickerZip::package(kId)));
    QVERIFY(!QFileInfo::exists(m_stickers + QStringLiteral("/p1/p1_xxhdpi/old.png")));
    QVERIFY(QFileInfo(m_stickers + QStringLiteral("/p1/p1_xxhdpi/1.png")).isFile());
    QCOMPARE(QDir(m_stickers).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("p1"), QStringLiteral("sentinel")}));
}

// A file left under the old fixed name in the shared temporary folder changes nothing: the
// archive waits in the installer's own folder.
void tst_StickerInstaller::staleTemporaryArchiveDoesNotBlock()
{
    // Lies in the system's temporary folder, outside m_root, so cleanup() does not reach it.
    const QString stale = QDir::tempPath() + QStringLiteral("/p1.zip");
    QFile file(stale);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("left over");
    file.close();
    StickerPackageInstaller installer;
    const bool installed = install(installer, StickerZip::package(kId));
    // Removed before the result is checked: a failing QVERIFY returns from the function at once
    // and would leave the file behind.
    QFile::remove(stale);
    QVERIFY(installed);
}

// Archives handed over while one is being extracted wait their turn; each package ends
// with its own outcome, in the order they came.
void tst_StickerInstaller::handOversAreFirstInFirstOut()
{
    StickerPackageInstaller installer;
    // Both handlers write to one list, which keeps the order between successes and errors; two
    // separate spies would lose it.
    QStringList outcomes;
    connect(&installer, &StickerPackageInstaller::completed, this,
            [&](const StickerGroup &group) { outcomes << QStringLiteral("completed:") + group.packageNumber(); });
    connect(&installer, &StickerPackageInstaller::error, this,
            [&](const QString &id) { outcomes << QStringLiteral("error:") + id; });
    const QString url = QStringLiteral("http://x/a.zip");
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("p1"), url), download(StickerZip::package("p1", 40, 20000)));
    // Its one entry climbs out of the folder and is refused, so p3 completing afterwards shows
    // that an error does not stop the queue.
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("p2"), url),
                               download(StickerZip::write({StickerZip::file("../p2.xml", "x")})));
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("p3"), url), download(StickerZip::package("p3")));
    // The event loop has not been run by the test since the first hand-over, and the two later
    // ones must not have displaced p1.
    QCOMPARE(installer.currentPackageId(), QStringLiteral("p1"));
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 3, 20000);
    QCOMPARE(outcomes, QStringList({"completed:p1", "error:p2", "completed:p3"}));
    QVERIFY(QFileInfo(m_stickers + QStringLiteral("/p3/p3_xxhdpi/2.png")).isFile());
}

// A package being extracted or waiting for it shows as installing at 95 of 100; once it
// ended, the installer no longer speaks for it.
void tst_StickerInstaller::waitingPackagesShowInstalling()
{
    // The pool's only thread is held, so that the extraction cannot start yet.
    HeldThreadPool pool;

    StickerPackageInstaller installer;
    QSignalSpy completed(&installer, &StickerPackageInstaller::completed);
    const QString url = QStringLiteral("http://x/a.zip");
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("p1"), url), download(StickerZip::package("p1")));
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("p2"), url), download(StickerZip::package("p2")));
    // With the pool held, p1 is the current package and p2 waits behind it; both have to report
    // the same state.
    for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
        StickerPackageInfoAndInstallationData data;
        data.setId(id);
        QVERIFY(installer.fillInstallationData(data));
        QCOMPARE(data.installationState(), int(StickerPackageInfoAndInstallationData::OnItsWay));
        QCOMPARE(data.downloaded(), qint64(95));
        QCOMPARE(data.total(), qint64(100));
    }
    // Has to precede the wait below, as no extraction can run while the thread is held.
    pool.release();
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 20000);
    // A fresh object, so the Available state read below is its starting value, which the installer
    // left alone when it returned false.
    StickerPackageInfoAndInstallationData data;
    data.setId(QStringLiteral("p1"));
    QVERIFY(!installer.fillInstallationData(data));
    QCOMPARE(data.installationState(), int(StickerPackageInfoAndInstallationData::Available));
}

// An id that could not name a single folder ends in `error` before anything is moved.
void tst_StickerInstaller::unsafePackageIdIsRefusedAtOnce()
{
    StickerPackageInstaller installer;
    QSignalSpy failed(&installer, &StickerPackageInstaller::error);
    const QStringList before = tree(m_root.path());
    // The archive is written to m_downloads, outside the compared root, so the hand-over itself
    // does not alter the tree.
    installer.downloadFinished(StickerPackageDownloadPair(QStringLiteral("../p1"), QStringLiteral("http://x/a.zip")),
                               download(StickerZip::package(kId)));
    // No waiting here: the refusal is sent before downloadFinished() returns.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("../p1"));
    QCOMPARE(tree(m_root.path()), before);
}

// A sticker folder removed while the program runs does not stop later installs.
void tst_StickerInstaller::removedStickerFolderIsMadeAgain()
{
    // Takes the sentinel along; the parent folder stays. The path set in init() remains in force,
    // so the installer still aims at the missing folder.
    QVERIFY(QDir(m_stickers).removeRecursively());
    StickerPackageInstaller installer;
    QVERIFY(install(installer, StickerZip::package(kId)));
    QVERIFY(QFileInfo(m_stickers + QStringLiteral("/p1/p1_xxhdpi/1.png")).isFile());
    // The user's data: the folder made again, the install and its files the owner's only.
    QCOMPARE(TestSupport::openToOthers(m_stickers), QStringList());
}

// A QCoreApplication without a GUI is enough: the tests need its event loop to receive the
// installer's outcomes.
QTEST_GUILESS_MAIN(tst_StickerInstaller)
#include "tst_stickerinstaller.moc"
