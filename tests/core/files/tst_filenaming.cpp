/*
 * Checks how names and folders are chosen for received, downloaded and cached files. Table-driven
 * tests pair a data slot with the slot of the same name: the first fills rows, the second runs
 * once per row. Pure rules compare exact text through one dispatcher, while names holding time or
 * random text are matched against patterns and an expected folder. The remaining tests work on the
 * real file system inside the test sandbox: they create the storage tree, or place a file first
 * because the resulting name depends on what is on disk.
 */
#include "files/FileNamingPattern.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "runtime/DataBase.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

namespace {

using Naming = std::function<QString(const QString &, int)>;

// The name rules by the operation's name, so one table can cover them all.
QString applyRule(const QString &rule, const QString &input, int n)
{
    // Built once, on the first call. Only "indexed" uses the number; the other entries ignore it,
    // so their rows pass 0.
    static const QHash<QString, Naming> rules = {
        {"sanitize", [](const QString &in, int) { return FileNamingPattern::sanitizeFileName(in); }},
        {"shown", [](const QString &in, int) { return FileNamingPattern::shownFileName(in); }},
        {"extension", [](const QString &in, int) { return FileNamingPattern::fileExtension(in); }},
        {"indexed", [](const QString &in, int k) { return FileNamingPattern::indexedFileName(in, k); }},
        {"url name", [](const QString &in, int) { return FileNamingPattern::urlFileName(in); }},
        {"time", [](const QString &in, int) {
             // The input is text because the table has one input column for all rules; it has to
             // be ISO with milliseconds, or the parsed date is invalid.
             return FileNamingPattern::timeAsString(QDateTime::fromString(in, Qt::ISODateWithMs));
         }},
    };
    // A rule name missing from the table yields an empty std::function, and calling that throws
    // std::bad_function_call. A row's first value must therefore match a key exactly.
    return rules.value(rule)(input, n);
}

// Builds the smallest message the naming code needs. The file URL ends in the file id, so without
// an id it ends in a slash and offers no name of its own.
FileMessage fileMessage(int type, const QString &name, const QString &fileId = QString(),
                        const QString &thumbnailUrl = QString())
{
    FileMessage message;
    message.setFileType(type);
    message.setFileName(name);
    message.setFileId(fileId);
    message.setThumbnailUrl(thumbnailUrl);
    message.setFileUrl(QStringLiteral("https://files.example/f/") + fileId);
    return message;
}

// An empty name leaves a trailing slash here, which does no harm where the result is only passed
// to QFileInfo for its permissions.
QString cacheFolder(const QString &name)
{
    return DataBase::dataFolder() + "/Downloads/" + name;
}

// An empty name gives the base without a trailing slash, because the tests compare it as exact
// text with QFileInfo::absolutePath(), which has none.
QString userFolder(const QString &name)
{
    const QString base = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).first()
            + "/Kelvani+ Downloads";
    return name.isEmpty() ? base : base + "/" + name;
}

// Months, days and clock parts take one or two digits and milliseconds one to three, since the
// time rule writes no leading zeros: "2019_3_7-9_5_2_45" must match.
const QString kTime = QStringLiteral("\\d{4}_\\d{1,2}_\\d{1,2}-\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,3}");
const QString kRandom20 = QStringLiteral("[A-Za-z0-9]{20}_\\d{13}");

} // namespace

// Qt Test runs the slots in the order they are declared, but no test here needs an earlier one:
// each makes the folders or files it relies on.
class tst_FileNaming : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void generatedNames_data();
    void generatedNames();
    void hostileNamesStayInTheirFolder_data();
    void hostileNamesStayInTheirFolder();
    void folderTreeUnderHome();
    void cachedNameTakesTheStoredExtension();
    void storagePathOutsideTheTable();
};

// Pins every pure naming rule with its worked values, including the mended ones: unsafe
// characters, names of dots and overlong names are cleaned, and only an extension's
// trailing occurrence moves behind the number.
void tst_FileNaming::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");

    // Each forbidden character becomes one underscore, so the length stays the same and
    // neighbouring parts of the name don't run together.
    QTest::newRow("the eleven characters") << "sanitize" << "a/b\\c:d*e?f\"g<h>i|j&k~l" << 0
                                           << "a_b_c_d_e_f_g_h_i_j_k_l";
    QTest::newRow("spaces and dots stay") << "sanitize" << "my file.v2.txt" << 0 << "my file.v2.txt";
    QTest::newRow("a:b*c?.txt") << "sanitize" << "a:b*c?.txt" << 0 << "a_b_c_.txt";
    QTest::newRow("control characters") << "sanitize" << "a\nb\tc" << 0 << "a_b_c";
    // Shown in another order than it reads: "\u202Egnp.exe" shows as "exe.png".
    QTest::newRow("right-to-left override") << "sanitize" << QString::fromUtf8("\u202Egnp.exe") << 0 << "_gnp.exe";
    QTest::newRow("embeddings, isolates and marks")
            << "sanitize" << QString::fromUtf8("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl")
            << 0 << "a_b_c_d_e_f_g_h_i_j_k_l";
    QTest::newRow("shown: the override visible, the rest as it is")
            << "shown" << QString::fromUtf8("<b>\u202Egnp.exe") << 0 << "<b>_gnp.exe";
    // Every break character becomes its own space, so the CR LF pair between c and d leaves two
    // spaces.
    QTest::newRow("shown: line breaks of every kind on one line")
            << "shown" << QString::fromUtf8("a\nb\rc\r\nd\u2028e\u2029f\u0085g") << 0 << "a b c  d e f g";
    // The non-joiner is invisible like the marks above, but Persian spelling needs it, so the
    // replaced set must not grow to cover all format characters.
    QTest::newRow("a Persian name keeps its zero-width non-joiner")
            << "sanitize" << QString::fromUtf8("نامه\u200Cها.pdf") << 0 << QString::fromUtf8("نامه\u200Cها.pdf");
    QTest::newRow("dot") << "sanitize" << "." << 0 << "_";
    QTest::newRow("dot dot") << "sanitize" << ".." << 0 << "__";
    // The limit includes the extension: 196 letters plus the 4 characters of ".pdf" make 200.
    QTest::newRow("overlong keeps extension") << "sanitize" << QString(300, 'a') + ".pdf" << 0
                                              << QString(196, 'a') + ".pdf";
    // Shows that the limit counts UTF-8 bytes, not characters: 98 letters of 2 bytes are 196, and
    // ".txt" brings the total to 200, though the name has only 102 characters.
    QTest::newRow("overlong two-byte letters") << "sanitize" << QString(150, QChar(0x0641)) + ".txt"
                                               << 0 << QString(98, QChar(0x0641)) + ".txt";
    QTest::newRow("extension of archive.tar.gz") << "extension" << "archive.tar.gz" << 0 << ".gz";
    QTest::newRow("extension of photo") << "extension" << "photo" << 0 << "";
    // The extension runs from the last dot to the end, dot included. A final dot is thus an
    // extension by itself, and a name that starts with its only dot is all extension.
    QTest::newRow("extension of name.") << "extension" << "name." << 0 << ".";
    QTest::newRow("extension of .profile") << "extension" << ".profile" << 0 << ".profile";
    QTest::newRow("indexed, cleaned") << "indexed" << "report: final.pdf" << 1 << "report_ final (1).pdf";
    QTest::newRow("indexed without extension") << "indexed" << "notes" << 2 << "notes (2)";
    // ".doc" also occurs inside ".docs". Removing every occurrence before adding the number would
    // give "mys (1).doc".
    QTest::newRow("indexed keeps inner dots") << "indexed" << "my.docs.doc" << 1 << "my.docs (1).doc";
    QTest::newRow("indexed doubled extension") << "indexed" << "a.pdf.pdf" << 1 << "a.pdf (1).pdf";
    // Index 0 adds no number but still cleans, so callers can pass 0 for a first attempt.
    QTest::newRow("indexed 0 is the cleaned name") << "indexed" << "x|y.txt" << 0 << "x_y.txt";
    QTest::newRow("url name decoded, no query") << "url name" << "https://h/a/b%20c.png?x=1#f" << 0
                                                << "b c.png";
    // No name can be taken from such a URL, so code that builds a path from this rule has to
    // handle an empty result.
    QTest::newRow("url ending in a slash") << "url name" << "https://h/dir/" << 0 << "";
    // Milliseconds lose their leading zero too: .045 becomes 45.
    QTest::newRow("time without leading zeros") << "time" << "2019-03-07T09:05:02.045" << 0
                                                << "2019_3_7-9_5_2_45";
    QTest::newRow("time in January") << "time" << "2020-01-05T01:02:03.004" << 0 << "2020_1_5-1_2_3_4";
}

void tst_FileNaming::rules()
{
    QFETCH(QString, rule);
    QFETCH(QString, input);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(applyRule(rule, input, n), expected);
}

// Pins where received and cached files go and what they are called: kind prefixes, time
// text and random suffix, the extension's source, and the user-download name by URL.
void tst_FileNaming::generatedNames_data()
{
    // The paths are generated while the table is filled, before any row is checked. Their time and
    // random parts can't be known in advance, hence a pattern instead of an expected name.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("namePattern");

    using FNP = FileNamingPattern;
    // Only the extension of the sender's name survives; "IMG_0001" is replaced by the kind prefix,
    // the time and three random characters.
    QTest::newRow("image to Images")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Image, "IMG_0001.jpg"), FNP::UserDownloads, 0)
            << userFolder("Images") << "image_" + kTime + "_[A-Za-z0-9]{3}\\.jpg";
    QTest::newRow("voice to Push To Talk keeps .m4a")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::PushToTalk, "*.m4a"), FNP::PushToTalk, 0)
            << cacheFolder("Push To Talk") << kRandom20 + "\\.m4a";
    // Same message and storage path as the row above, but this generator names the file by kind
    // and time, where the other gives a random cache name.
    QTest::newRow("voice named by its kind")
            << FNP::generateDownloadedFileName(fileMessage(MessageFileType::PushToTalk, "*.m4a"), FNP::PushToTalk, 0)
            << cacheFolder("Push To Talk") << "voice_" + kTime + "_[A-Za-z0-9]{3}\\.m4a";
    QTest::newRow("other file without name")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Other, ""), FNP::UserDownloads, 0)
            << userFolder("Others") << "file_" + kTime + "_[A-Za-z0-9]{3}";
    QTest::newRow("other file keeps its name, numbered")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Other, "my.docs.doc"), FNP::UserDownloads, 3)
            << userFolder("Others") << "my\\.docs \\(3\\)\\.doc";
    // The thumbnail is a picture, so the video's own ".mp4" must not reach its name.
    QTest::newRow("video thumbnail is .jpg")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Video, "clip.mp4"), FNP::MessageThumbnails, 0)
            << cacheFolder("Message Thumbnails") << kRandom20 + "\\.jpg";
    // Three extensions compete here: .gif from the name, .png from the id and .webp from the
    // thumbnail URL. The last one wins.
    QTest::newRow("file id with extension takes the thumbnail's")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Image, "a.gif", "id.png", "https://h/t/x.webp"), FNP::Others, 0)
            << cacheFolder("Others") << kRandom20 + "\\.webp";
    // Without a thumbnail URL the name gets no extension at all; neither .gif nor .png steps in.
    QTest::newRow("file id with extension, no thumbnail")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Image, "a.gif", "id.png"), FNP::Others, 0)
            << cacheFolder("Others") << kRandom20;
    QTest::newRow("unknown kind is the extension alone")
            << FNP::generateDownloadedFileName(fileMessage(9, "x.bin"), FNP::UserDownloads, 0)
            << userFolder("") << "\\.bin";
    // The file lands directly in the base folder, as a bare URL carries no message kind to pick a
    // subfolder by.
    QTest::newRow("user download by URL keeps the URL's name")
            << FNP::generateNewFileName("https://h/d/report%201.pdf", FNP::UserDownloads)
            << userFolder("") << "report 1\\.pdf";
    QTest::newRow("cache by URL is random with the URL's extension")
            << FNP::generateNewFileName("https://h/a/avatar.png?s=1", FNP::AvatarThumbnails)
            << cacheFolder("Avatar Thumbnails") << kRandom20 + "\\.png";
}

void tst_FileNaming::generatedNames()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, namePattern);
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), folder);
    // Anchoring makes the pattern cover the whole name. Unanchored, a row that expects no
    // extension would also accept a name that has one.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(namePattern));
    QVERIFY2(pattern.match(info.fileName()).hasMatch(), qPrintable(info.fileName()));
}

// Pins that a name from a peer never leads out of the folder it is meant for, nor names
// the folder itself: separators, dot segments, encoded slashes and hostile extensions.
void tst_FileNaming::hostileNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");

    using FNP = FileNamingPattern;
    QTest::newRow("sender's name climbs")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Other, "../../../etc/passwd"), FNP::UserDownloads, 0)
            << userFolder("Others");
    QTest::newRow("sender's name is dot dot")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Other, ".."), FNP::UserDownloads, 1)
            << userFolder("Others");
    // The text after the last dot starts a new path segment: from that dot on, the name reads
    // "./x". Cleaning the base name alone would let the slash through.
    QTest::newRow("extension with a slash")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Image, "a./../x"), FNP::UserDownloads, 0)
            << userFolder("Images");
    QTest::newRow("cache extension with a slash")
            << FNP::generateFileMessageFileName(fileMessage(MessageFileType::Image, "a./../x"), FNP::MessageThumbnails, 0)
            << cacheFolder("Message Thumbnails");
    // The segment turns into ".." only once it is decoded, so the check for dot names has to come
    // after decoding.
    QTest::newRow("URL segment of encoded dots")
            << FNP::generateNewFileName("https://h/%2E%2E", FNP::UserDownloads) << userFolder("");
    // Until decoded this is a single segment; afterwards it reads "a/../../x", which would climb
    // out of the folder.
    QTest::newRow("URL segment of encoded slashes")
            << FNP::generateNewFileName("https://h/a%2F..%2F..%2Fx", FNP::UserDownloads) << userFolder("");
    QTest::newRow("URL without a name")
            << FNP::generateNewFileName("https://h/dir/", FNP::UserDownloads) << userFolder("");
    // Here the file id supplies the name, so it needs the same cleaning as a sender's file name.
    QTest::newRow("file id climbs")
            << FNP::generateFileName("https://h/x", "../../secret", FNP::Stickers) << cacheFolder("Stickers");
    QTest::newRow("file id is dot")
            << FNP::generateFileName("https://h/x", ".", FNP::Stickers) << cacheFolder("Stickers");
}

void tst_FileNaming::hostileNamesStayInTheirFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    const QFileInfo info(path);
    // absolutePath() can keep ".." segments as text; cleanPath() resolves them, so the comparison
    // is with the folder the path really leads to.
    QCOMPARE(QDir::cleanPath(info.absolutePath()), folder);
    // The added slash rules out both the folder itself and a sibling whose name merely begins the
    // same way.
    QVERIFY(QDir::cleanPath(path).startsWith(folder + "/"));
    QVERIFY(info.fileName() != "." && info.fileName() != ".." && !info.fileName().isEmpty());
    // The storage check must accept every path the generators produce, or the two would disagree
    // about the same file.
    QVERIFY(FileNamingPattern::isInStorageFolders(path));
}

// Pins the whole folder tree, made at start under the user's own (here temporary) HOME
// and data folder, in the letter case shown to users.
void tst_FileNaming::folderTreeUnderHome()
{
    FileNamingPattern::createStorageFolders();
    // The parent of the temporary HOME, since the data folder lies beside or below HOME within the
    // same sandbox.
    const QString sandbox = QFileInfo(TestSupport::sandboxHome()).absolutePath();
    const QStringList folders = {
        cacheFolder("Avatar Thumbnails"), cacheFolder("Stickers"), cacheFolder("Message Thumbnails"),
        cacheFolder("Push To Talk"), cacheFolder("Others"), userFolder("Images"), userFolder("Videos"),
        userFolder("Gifs"), userFolder("Voices"), userFolder("Others"),
    };
    for (const QString &folder : folders) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QVERIFY2(folder.startsWith(sandbox + "/"), qPrintable(folder));
    }
    // The caches, and the data folder they may be the first to make, are the user's alone.
    for (const QString &folder : {DataBase::dataFolder(), cacheFolder(""), cacheFolder("Stickers")}) {
        // Despite its name, the mask covers the group as well as others. The execute bit on a
        // folder is what permits entering it.
        const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::ExeOther
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
        QVERIFY2(!(QFileInfo(folder).permissions() & others), qPrintable(folder));
    }
    QVERIFY(userFolder("").startsWith(TestSupport::sandboxHome() + "/"));
}

// Pins the fixed name of a cached file: the id (with "thumbnail" for a thumbnail URL)
// and the extension the stored copy has on disk.
void tst_FileNaming::cachedNameTakesTheStoredExtension()
{
    // The stored copy must exist before the name is asked for: neither the id nor the URL carries
    // ".webp", so it can only come from the file on disk.
    const QString folder = cacheFolder("Stickers");
    QVERIFY(QDir().mkpath(folder));
    QFile stored(folder + "/pack7thumbnail.webp");
    QVERIFY(stored.open(QIODevice::WriteOnly));
    stored.write("x");
    stored.close();
    QCOMPARE(FileNamingPattern::generateFileName("https://h/s/pack7/thumbnail", "pack7",
                                                 FileNamingPattern::Stickers),
             folder + "/pack7thumbnail.webp");
    // With no stored copy the bare id is returned. The name for one id can therefore differ before
    // and after its file is stored.
    QCOMPARE(FileNamingPattern::generateFileName("https://h/s/pack8", "pack8",
                                                 FileNamingPattern::Stickers),
             folder + "/pack8");
    // Without an id the URL's last segment serves as the name, extension included.
    QCOMPARE(FileNamingPattern::generateFileName("https://h/s/named.png", QString(),
                                                 FileNamingPattern::Stickers),
             folder + "/named.png");
}

// Pins that a storage value outside the table falls back as documented: the working
// directory as a folder, and Others as a request's storage path.
void tst_FileNaming::storagePathOutsideTheTable()
{
    // The cast forces a value the enum doesn't name, as a number taken from outside could.
    QCOMPARE(FileNamingPattern::storageFolder(FileNamingPattern::StoragePath(9)).absolutePath(),
             QDir::currentPath());
    QCOMPARE(FileNamingPattern::toStoragePath(9), FileNamingPattern::Others);
    // Negative values need their own check; a test against the upper end alone would let -1
    // through.
    QCOMPARE(FileNamingPattern::toStoragePath(-1), FileNamingPattern::Others);
    QCOMPARE(FileNamingPattern::toStoragePath(3), FileNamingPattern::MessageThumbnails);
}

// Supplies main() with a QCoreApplication and no GUI, so the test needs no display. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_FileNaming)
#include "tst_filenaming.moc"
