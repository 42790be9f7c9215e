/*
 * Checks how file server host names are replaced inside URL text, which tables of host pairs are
 * accepted, and what an empty VideoFileInfo holds. rewriteFileServerUrl() works from one shared
 * table, and FileServerUrl uses the same rewriting when it is read or copied. setPairs() and
 * applySetting() can change that table, so init() restores the built-in pairs before each test.
 * Behind most refusal rows stands one rule: rewriting text a second time must change nothing more.
 */
#include "model/file/FileServerHostTable.h"
#include "model/file/FileServerUrl.h"
#include "model/file/VideoFileInfo.h"

#include <QtTest>

using HostPairs = QVector<FileServerHostTable::HostPair>;
Q_DECLARE_METATYPE(HostPairs)

class tst_FileServerUrl : public QObject
{
    Q_OBJECT

private slots:
    void init() { FileServerHostTable::resetToDefaults(); }
    // init() runs before a test and not after the last one, so the table is restored once more at
    // the end.
    void cleanupTestCase() { FileServerHostTable::resetToDefaults(); }

    void rewrite_data();
    void rewrite();
    void copiesHoldTheRewrittenText();
    void builtInTableIsUsableAndIdempotent();
    void unusableTablesAreRefused_data();
    void unusableTablesAreRefused();
    void settingText_data();
    void settingText();
    void videoInfoDefaults();
};

void tst_FileServerUrl::rewrite_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");

    // The names are taken from the table itself, so the rows stay valid if the pairs change. Using
    // the first and the last pair shows that the search does not stop after the first.
    const HostPairs pairs = FileServerHostTable::defaultPairs();
    const QString from = pairs.first().first;
    const QString to = pairs.first().second;
    const QString lastFrom = pairs.last().first;
    const QString lastTo = pairs.last().second;

    QTest::newRow("host part") << "https://" + from + "/a/b.jpg" << "https://" + to + "/a/b.jpg";
    // The whole text is searched, not just the host part of the URL.
    QTest::newRow("query text too") << "https://example.com/get?u=" + lastFrom
                                    << "https://example.com/get?u=" + lastTo;
    QTest::newRow("every occurrence") << from + "/" + from << to + "/" + to;
    QTest::newRow("other host unchanged") << "https://example.com/x.png"
                                          << "https://example.com/x.png";
    // Matching is case-sensitive, so a host in capitals is left as it is.
    QTest::newRow("other letter case unchanged") << "https://" + from.toUpper() + "/x"
                                                 << "https://" + from.toUpper() + "/x";
    QTest::newRow("already rewritten") << "https://" + to + "/x" << "https://" + to + "/x";
    QTest::newRow("empty") << QString() << QString();
}

void tst_FileServerUrl::rewrite()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(rewriteFileServerUrl(url), expected);
    // A copied URL is already rewritten and is rewritten again when read, so the second pass must
    // give the same text.
    QCOMPARE(rewriteFileServerUrl(rewriteFileServerUrl(url)), expected);
}

// The member type that records keep their URLs in: text is stored as given, read
// rewritten, and every copy (construction or assignment) holds the rewritten text, so a
// record copied with the compiler's copy carries its URLs rewritten.
void tst_FileServerUrl::copiesHoldTheRewrittenText()
{
    const FileServerHostTable::HostPair pair = FileServerHostTable::defaultPairs().first();
    const QString given = "https://" + pair.first + "/a.jpg";
    const QString rewritten = "https://" + pair.second + "/a.jpg";

    FileServerUrl url;
    // Assigning text stores it unchanged, unlike assigning another FileServerUrl, which stores the
    // rewritten form.
    url = given;
    QCOMPARE(url.stored(), given);
    QCOMPARE(url.rewritten(), rewritten);

    const FileServerUrl constructed(url);
    QCOMPARE(constructed.stored(), rewritten);
    FileServerUrl assigned;
    assigned = url;
    QCOMPARE(assigned.stored(), rewritten);
    QCOMPARE(url.stored(), given);
}

void tst_FileServerUrl::builtInTableIsUsableAndIdempotent()
{
    const HostPairs pairs = FileServerHostTable::defaultPairs();
    QCOMPARE(pairs.size(), 4);
    QVERIFY(FileServerHostTable::isUsable(pairs));
    // Puts all looked-for names into one text, so a replacement made for one pair that another
    // pair would catch shows up.
    QString all;
    for (const auto &pair : pairs)
        all += "https://" + pair.first + "/f ";
    const QString once = rewriteFileServerUrl(all);
    for (const auto &pair : pairs) {
        QVERIFY(!once.contains("//" + pair.first + "/"));
        QVERIFY(once.contains(pair.second));
    }
    QCOMPARE(rewriteFileServerUrl(once), once);
}

void tst_FileServerUrl::unusableTablesAreRefused_data()
{
    QTest::addColumn<HostPairs>("pairs");
    QTest::newRow("no pair") << HostPairs();
    QTest::newRow("empty looked-for host") << HostPairs{{QString(), "b.example"}};
    QTest::newRow("empty replacement") << HostPairs{{"a.example", QString()}};
    // "a.example" would become "cdn.b.example", where the second pair finds its own name and makes
    // "cdn.c.example".
    QTest::newRow("replacement holds a looked-for name")
            << HostPairs{{"a.example", "cdn.b.example"}, {"b.example", "c.example"}};
    // "abb" would become "ab", then "a".
    QTest::newRow("looked-for name across the replacement's end") << HostPairs{{"ab", "a"}};
    // "bba" would become "ba.x", then "a.x.x".
    QTest::newRow("looked-for name across the replacement's start")
            << HostPairs{{"ba", "a.x"}, {"y", "z"}};
    // "x.old.example.y" would become "x.new.example.y", which is itself looked for and turns into
    // "c.example".
    QTest::newRow("looked-for name around a replacement")
            << HostPairs{{"old.example", "new.example"}, {"x.new.example.y", "c.example"}};
    // "mirror.a.example" would become "x.cdn.a.example", then "x.fs1.example".
    QTest::newRow("an earlier pair's name across a later replacement")
            << HostPairs{{"cdn.a.example", "fs1.example"}, {"mirror", "x.cdn"}};
}

void tst_FileServerUrl::unusableTablesAreRefused()
{
    QFETCH(HostPairs, pairs);
    const HostPairs before = FileServerHostTable::pairs();
    QVERIFY(!FileServerHostTable::isUsable(pairs));
    QVERIFY(!FileServerHostTable::setPairs(pairs));
    // A table without pairs must be refused as text too. Empty text is accepted as the built-in
    // table, so toSettingText() has to write something else for it.
    QVERIFY(!FileServerHostTable::applySetting(FileServerHostTable::toSettingText(pairs)));
    QCOMPARE(FileServerHostTable::pairs(), before);
}

void tst_FileServerUrl::settingText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    QTest::newRow("own table") << R"([["old.example","new.example"]])" << true
                               << "https://old.example/a" << "https://new.example/a";
    // Accepted, and the URL stays the same because the built-in table does not look for this host.
    QTest::newRow("empty means built in") << QString() << true << "https://old.example/a"
                                          << "https://old.example/a";
    QTest::newRow("not JSON") << "old.example=new.example" << false << "https://old.example/a"
                              << "https://old.example/a";
    QTest::newRow("pair of three") << R"([["a","b","c"]])" << false << "https://a/x"
                                   << "https://a/x";
    // The number is not converted to text; one wrong entry makes the whole setting fail.
    QTest::newRow("number in pair") << R"([["a",1]])" << false << "https://a/x"
                                    << "https://a/x";
}

void tst_FileServerUrl::settingText()
{
    QFETCH(QString, text);
    QFETCH(bool, applied);
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(FileServerHostTable::applySetting(text), applied);
    QCOMPARE(rewriteFileServerUrl(url), expected);
    // A refused setting must leave the table that init() put in place.
    if (!applied)
        QCOMPARE(FileServerHostTable::pairs(), FileServerHostTable::defaultPairs());

    HostPairs parsed;
    // Empty text is skipped because it stands for the built-in table and does not list pairs of
    // its own.
    if (applied && !text.isEmpty()) {
        QVERIFY(FileServerHostTable::fromSettingText(text, &parsed));
        // Compared character by character, so the row's JSON has to be written without spaces, as
        // toSettingText() writes it.
        QCOMPARE(FileServerHostTable::toSettingText(parsed), text);
    }
}

void tst_FileServerUrl::videoInfoDefaults()
{
    const VideoFileInfo info;
    QVERIFY(info.filePath().isEmpty());
    QCOMPARE(info.duration(), qint64(0));
    // A size of -1 by -1 is invalid in Qt, whereas 0 by 0 would count as valid, so an unknown
    // resolution can be told apart.
    QCOMPARE(info.resolution(), QSize(-1, -1));
    QVERIFY(!info.resolution().isValid());
}

QTEST_GUILESS_MAIN(tst_FileServerUrl)
#include "tst_fileserverurl.moc"
