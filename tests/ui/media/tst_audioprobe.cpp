#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "media/AudioProbe.h"

#include <QtTest>

// The two media probes over files made by ffmpeg at test time, and over files that are not
// media or that name other files.
class tst_AudioProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probes_data();
    void probes();

private:
    MediaFixtures m_media;
    QString m_mp3;
};

namespace {

const QStringList kVideo = {"-f", "lavfi", "-i", "testsrc=duration=2:size=64x48:rate=10", "-c:v", "mpeg4"};

// The files this process holds open.
int openFiles()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

} // namespace

void tst_AudioProbe::initTestCase()
{
    m_mp3 = m_media.tone(QStringLiteral("tone.mp3"), 3);
    QVERIFY(!m_mp3.isEmpty());
}

void tst_AudioProbe::probes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("hasDuration");
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<int>("answer");

    const QStringList sine = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=10000:duration=4"};
    QTest::newRow("29996 samples at 10000 Hz: 2999 ms, the fraction cut off")
        << "cut.wav" << (QStringList(sine) << "-af" << "atrim=end_sample=29996") << QByteArray() << true
        << qint64(2999) << int(HasAudio);
    QTest::newRow("a video with sound: its audio stream's duration")
        << "sound.mp4"
        << (QStringList(kVideo) << "-f" << "lavfi" << "-i" << "sine=duration=1" << "-c:a" << "aac")
        << QByteArray() << true << qint64(1000) << int(HasAudio);
    QTest::newRow("a bare ADTS stream: its 131 frames of 1024 samples counted, not guessed from the bit rate")
        << "voice.m4a" << QStringList{"-f", "lavfi", "-i", "sine=duration=3", "-c:a", "aac", "-b:a", "64k", "-f", "adts"}
        << QByteArray() << true << qint64(3041) << int(HasAudio);
    QTest::newRow("a silent video has no audio") << "silent.mp4" << kVideo << QByteArray() << false << qint64(0)
                                                 << int(NoAudio);
    QTest::newRow("a stream without its own duration: the container's")
        << "tone.mka" << QStringList{"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libopus"} << QByteArray()
        << true << qint64(1000) << int(HasAudio);
    QTest::newRow("neither stream nor container knows a duration")
        << "pipe:" << QStringList{"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libopus", "-f", "matroska"}
        << QByteArray() << false << qint64(0) << int(HasAudio);
    QTest::newRow("an empty path") << QString() << QStringList() << QByteArray() << false << qint64(0)
                                   << int(ProbeFailed);
    QTest::newRow("a missing file") << "missing.mp3" << QStringList() << QByteArray() << false << qint64(0)
                                    << int(ProbeFailed);
    QTest::newRow("a text file") << "notes.txt" << QStringList() << QByteArray("nothing to hear here\n") << false
                                 << qint64(0) << int(ProbeFailed);
    QTest::newRow("a concat list naming a real mp3")
        << "list.mp3" << QStringList() << QByteArray("ffconcat version 1.0\nfile 'tone.mp3'\n") << false << qint64(0)
        << int(ProbeFailed);
    QTest::newRow("a playlist naming a real mp3")
        << "list.m3u8" << QStringList() << QByteArray("#EXTM3U\n#EXTINF:3,\ntone.mp3\n#EXT-X-ENDLIST\n") << false
        << qint64(0) << int(ProbeFailed);
}

// The duration of a recording is its audio stream's, in whole milliseconds (the container's
// when the stream does not say), and a file is a video with sound, a silent one, or refused;
// a file naming another file is refused rather than read through, and no file stays open.
void tst_AudioProbe::probes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, text);
    QFETCH(bool, hasDuration);
    QFETCH(qint64, milliseconds);
    QFETCH(int, answer);

    QString path;
    if (name == QLatin1String("pipe:")) {
        // Written to a pipe, a Matroska file cannot go back to record its duration.
        path = QDir(m_media.folder()).filePath(QStringLiteral("unknown.mka"));
        QProcess ffmpeg;
        ffmpeg.setStandardOutputFile(path);
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-loglevel", "error"} << arguments << "pipe:1");
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    } else if (!arguments.isEmpty()) {
        path = m_media.make(name, arguments);
        QVERIFY(!path.isEmpty());
    } else if (!text.isEmpty()) {
        path = m_media.writeText(name, text);
    } else if (!name.isEmpty()) {
        path = QDir(m_media.folder()).filePath(name);
    }

    LogCapture log(Logger::Warning);
    const int filesBefore = openFiles();
    qint64 duration = -7;
    QCOMPARE(getAudioFileDuration(path, duration), hasDuration);
    if (hasDuration)
        QVERIFY2(qAbs(duration - milliseconds) <= (name.endsWith("wav") ? 0 : 30), qPrintable(QString::number(duration)));
    else
        QCOMPARE(duration, qint64(-7));
    QCOMPARE(int(hasAudioStream(path)), answer);
    // Each call closes the file before it returns.
    QCOMPARE(openFiles(), filesBefore);
    // An empty path is not even tried.
    if (path.isEmpty())
        QVERIFY(log.lines().isEmpty());
}

QTEST_GUILESS_MAIN(tst_AudioProbe)
#include "tst_audioprobe.moc"
