/*
 * Builds small files with ffmpeg or from literal text, passes each to DesktopOpener::openMedia and
 * checks both the returned outcome and the URLs that would have reached the desktop. A recorder
 * registered as the handler for "file" URLs stands in for the desktop, so no player starts. Each
 * data row carries a name, a content recipe, an execute flag and the expected verdict, so rows
 * that share a recipe isolate the effect of the name or the permission.
 */
#include "media/DesktopOpener.h"
#include "support/MediaFixtures.h"

#include <QDesktopServices>
#include <QFile>
#include <QtTest>

namespace {

const QByteArray kM3u = "#EXTM3U\n#EXTINF:1,next\nhttp://127.0.0.1:9/next.mp3\n";
const QByteArray kPls = "[playlist]\nFile1=http://127.0.0.1:9/next.mp3\nNumberOfEntries=1\nVersion=2\n";
const QByteArray kAsx = "<asx version=\"3.0\"><entry><ref href=\"http://127.0.0.1:9/next.asf\"/></entry></asx>\n";
// Options after the input apply to the output, so the last -f fixes the container as MPEG-TS and
// ffmpeg need not infer it from the extension; that lets the same content be written as
// clip.desktop or clip.bin.
const QStringList kTransportStream{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"),
                                   QStringLiteral("0.3"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
                                   QStringLiteral("-f"), QStringLiteral("mpegts")};
const QStringList kMp4{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"), QStringLiteral("0.3"),
                       QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-f"), QStringLiteral("mp4")};

} // namespace

// Receives what the desktop would open.
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, as a string, so it must stay invokable, keep the
    // name "open" and take a single QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

// The hand-off of a received file the program cannot play to the desktop's player: media
// only, by content and by name, since the desktop picks the player by the name and the
// player follows what a playlist lists.
class tst_DesktopOpener : public QObject
{
    Q_OBJECT

private slots:
    void mediaOnlyGoesToTheDesktop_data();
    void mediaOnlyGoesToTheDesktop();

private:
    MediaFixtures m_media;
};

void tst_DesktopOpener::mediaOnlyGoesToTheDesktop_data()
{
    QTest::addColumn<QString>("name");
    // "text:" and the text, or the ffmpeg output arguments.
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("opened");
    // The arguments travel as one string and are split at spaces again in the test, so none of
    // them may contain a space.
    const QString ts = kTransportStream.join(QLatin1Char(' '));
    QTest::newRow("a video") << "clip.mp4" << kMp4.join(QLatin1Char(' ')) << false << true;
    QTest::newRow("an MPEG-TS video by its name") << "clip.mpg" << ts << false << true;
    QTest::newRow("an M3U playlist named as a song") << "song.mp3" << QString::fromUtf8("text:" + kM3u) << false << false;
    QTest::newRow("an M3U playlist") << "list.m3u" << QString::fromUtf8("text:" + kM3u) << false << false;
    QTest::newRow("a PLS playlist") << "list.pls" << QString::fromUtf8("text:" + kPls) << false << false;
    QTest::newRow("an ASX playlist") << "list.asx" << QString::fromUtf8("text:" + kAsx) << false << false;
    QTest::newRow("MPEG-TS named as a desktop entry") << "clip.desktop" << ts << false << false;
    QTest::newRow("MPEG-TS named as a script") << "clip.sh" << ts << false << false;
    QTest::newRow("MPEG-TS named as nothing known") << "clip.bin" << ts << false << false;
    // Same recipe as the first row, so only the execute bit can turn the verdict to refused.
    QTest::newRow("a video with an execute bit") << "run.mp4" << kMp4.join(QLatin1Char(' ')) << true << false;
    QTest::newRow("a text named as a video") << "notes.mp4" << "text:a text file by another name\n" << false
                                             << false;
}

void tst_DesktopOpener::mediaOnlyGoesToTheDesktop()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(bool, executable);
    QFETCH(bool, opened);
    // mid(5) drops the five characters of "text:", so "text:#EXTM3U" is written as "#EXTM3U".
    const QString path = content.startsWith(QLatin1String("text:"))
            ? m_media.writeText(name, content.mid(5).toUtf8())
            : m_media.make(name, content.split(QLatin1Char(' ')));
    QVERIFY(!path.isEmpty());
    if (executable)
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    DesktopRecorder desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    const DesktopOpener::Outcome outcome = DesktopOpener::openMedia(path);
    // Unregistered before the comparisons, because a failing QCOMPARE returns at once and would
    // leave the handler pointing at a destroyed local.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(outcome, opened ? DesktopOpener::Outcome::Opened : DesktopOpener::Outcome::Refused);
    // An opened file must arrive exactly once, as its local-file URL; a refused one must leave the
    // list empty.
    QCOMPARE(desktop.opened, opened ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>());
}

QTEST_MAIN(tst_DesktopOpener)
#include "tst_desktopopener.moc"
