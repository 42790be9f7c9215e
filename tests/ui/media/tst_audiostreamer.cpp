#include "support/MediaFixtures.h"
#include "PlaybackLog.h"
#include "media/AudioStreamer.h"

#include <QtTest>

#include <cstring>

// The decoding thread on its own: credit, batches, conversion, end of file and seeks, over
// files made by ffmpeg at test time.
class tst_AudioStreamer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void credit_data();
    void credit();
    void conversion_data();
    void conversion();
    void refusedFiles_data();
    void refusedFiles();
    void seekRestartsCredit();

private:
    MediaFixtures m_media;
    QString m_longMp3;
};

namespace {

// Decodes the open file to its end, granting more after every batch; true once the marker came.
bool decodeWhole(AudioStreamer &streamer, PlaybackLog &log)
{
    // Grants stop at the marker: each later grant would bring another one.
    QObject::connect(&streamer, &AudioStreamer::audioFrameRead, &streamer, [&streamer](const QList<AudioFrame> &list) {
        if (!list.isEmpty() && !list.last().eof())
            streamer.readAudioFrame(500);
    });
    streamer.start();
    const auto ended = [&log] {
        return !log.batches.isEmpty() && !log.batches.last().isEmpty() && log.batches.last().last().eof();
    };
    return QTest::qWaitFor(ended, 20000);
}

// A decoder with its batches logged on the test thread, stopped and closed when it goes.
struct LoggedStreamer {
    LoggedStreamer() { log.listen(&streamer); }
    ~LoggedStreamer()
    {
        streamer.stopStream();
        streamer.wait();
        streamer.closeFile();
    }
    bool open(const QString &path) { return streamer.openFile(path, sampleRate, duration); }

    AudioStreamer streamer;
    PlaybackLog log;
    int sampleRate = 0;
    double duration = 0;
};

} // namespace

void tst_AudioStreamer::initTestCase()
{
    m_longMp3 = m_media.tone(QStringLiteral("long.mp3"), 120);
    QVERIFY(!m_longMp3.isEmpty());
}

void tst_AudioStreamer::credit_data()
{
    QTest::addColumn<QList<int>>("grants");
    QTest::addColumn<QList<int>>("batchSizes");

    QList<int> opening;
    for (int i = 0; i < 20; ++i)
        opening << 100;
    opening << 1;
    QTest::newRow("the opening credit of 2000 gives 2001 frames") << QList<int>() << opening;
    QTest::newRow("a grant of 50 gives 51 more") << QList<int>{50} << (QList<int>(opening) << 51);
    QTest::newRow("a grant past the ceiling gives 2001 more")
        << QList<int>{5000} << (QList<int>(opening) + opening);
}

// Work ahead on credit: a credit of N yields N + 1 frames in batches of 100 and the rest, and
// grants that pile up while the GUI thread is busy never let a long file decode into memory.
void tst_AudioStreamer::credit()
{
    QFETCH(QList<int>, grants);
    QFETCH(QList<int>, batchSizes);

    LoggedStreamer decoder;
    AudioStreamer &streamer = decoder.streamer;
    const PlaybackLog &log = decoder.log;
    QVERIFY(decoder.open(m_longMp3));
    streamer.start();
    int expected = 2001;
    QTRY_COMPARE_WITH_TIMEOUT(log.frameCount(), expected, 20000);
    for (int grant : grants) {
        streamer.readAudioFrame(grant);
        expected += std::min(grant, AudioStreamer::kMaxCredit) + 1;
        QTRY_COMPARE_WITH_TIMEOUT(log.frameCount(), expected, 20000);
    }
    // Nothing more comes without a grant.
    QTest::qWait(100);
    QList<int> sizes;
    for (const QList<AudioFrame> &batch : qAsConst(log.batches))
        sizes << batch.size();
    QCOMPARE(sizes, batchSizes);
    const QList<AudioFrame> frames = log.frames();
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames.at(i).index(), i + 1);
        QVERIFY(!frames.at(i).eof());
    }
}

void tst_AudioStreamer::conversion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("mono");

    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2");
    QTest::newRow("mono 22050 Hz mp3 comes out stereo at 22050 Hz")
        << "mono.mp3" << QStringList{"-f", "lavfi", "-i", sine.arg(22050).arg(2), "-ac", "1"} << 22050 << 44100 << true;
    QTest::newRow("opus at 48 kHz")
        << "tone.opus" << QStringList{"-f", "lavfi", "-i", sine.arg(48000).arg(1)} << 48000 << 48000 << true;
    QTest::newRow("aac") << "tone.aac" << QStringList{"-f", "lavfi", "-i", sine.arg(44100).arg(1)} << 44100 << 44100
                         << true;
    QTest::newRow("a one-packet wav") << "click.wav" << QStringList{"-f", "lavfi", "-i", sine.arg(8000).arg(0.05)}
                                      << 8000 << 400 << true;
    QTest::newRow("video packets are skipped")
        << "clip.mp4"
        << QStringList{"-f", "lavfi", "-i", "testsrc=duration=1:size=64x48:rate=10", "-f", "lavfi", "-i",
                       sine.arg(44100).arg(1), "-c:v", "mpeg4", "-c:a", "aac", "-shortest"}
        << 44100 << 44100 << true;
}

// Every source becomes interleaved 16-bit stereo at its own rate, nothing lost at the end (the
// decoder is drained), and the end is one marker without data; a later grant gives just
// another marker.
void tst_AudioStreamer::conversion()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(int, sampleRate);
    QFETCH(int, samples);
    QFETCH(bool, mono);

    const QString path = m_media.make(name, arguments);
    QVERIFY(!path.isEmpty());
    LoggedStreamer decoder;
    AudioStreamer &streamer = decoder.streamer;
    PlaybackLog &log = decoder.log;
    QVERIFY(decoder.open(path));
    QCOMPARE(decoder.sampleRate, sampleRate);
    QVERIFY2(qAbs(decoder.duration - double(samples) / sampleRate) < 0.1, qPrintable(QString::number(decoder.duration)));

    QVERIFY(decodeWhole(streamer, log));
    const QList<AudioFrame> frames = log.frames();
    qint64 bytes = 0;
    double lastPts = -1;
    for (int i = 0; i + 1 < frames.size(); ++i) {
        const AudioFrame &frame = frames.at(i);
        QVERIFY(!frame.eof());
        QCOMPARE(frame.data().size() % 4, 0);
        QVERIFY(qAbs(frame.duration() - frame.data().size() / 4.0 / sampleRate) < 1e-9);
        QVERIFY(frame.pts() >= lastPts);
        lastPts = frame.pts();
        bytes += frame.data().size();
        if (mono) {
            const auto *pcm = reinterpret_cast<const qint16 *>(frame.data().constData());
            for (int s = 0; s < frame.data().size() / 4; ++s)
                QCOMPARE(pcm[2 * s], pcm[2 * s + 1]);
        }
    }
    const qint64 decodedSamples = bytes / 4;
    // Codecs pad to whole packets; none loses a packet's worth.
    QVERIFY2(decodedSamples >= samples - 64 && decodedSamples <= samples + 3072,
             qPrintable(QString::number(decodedSamples)));
    QVERIFY(frames.last().eof());
    QVERIFY(frames.last().data().isEmpty());

    const int before = log.frameCount();
    streamer.readAudioFrame(10);
    QTRY_COMPARE(log.frameCount(), before + 1);
    QVERIFY(log.frames().last().eof());
}

void tst_AudioStreamer::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty path") << QString() << QByteArray();
    QTest::newRow("missing file") << "missing.mp3" << QByteArray();
    QTest::newRow("a text file") << "notes.txt" << QByteArray("nothing to hear here\n");
    QTest::newRow("a concat list naming a real file") << "list.mp3" << QByteArray("ffconcat version 1.0\nfile '");
}

// A file that does not open, or is a list naming another file, is refused and leaves nothing
// open; closing twice is harmless.
void tst_AudioStreamer::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);

    QString path;
    if (!name.isEmpty())
        path = QDir(m_media.folder()).filePath(name);
    if (!text.isEmpty()) {
        // A name relative to the list, which the concat reader itself would take as safe.
        if (text.endsWith('\''))
            text += QFileInfo(m_longMp3).fileName().toUtf8() + "'\n";
        QVERIFY(!m_media.writeText(name, text).isEmpty());
    }
    AudioStreamer streamer;
    int rate = -1;
    double duration = -1;
    QVERIFY(!streamer.openFile(path, rate, duration));
    QCOMPARE(rate, -1);
    streamer.closeFile();
    streamer.closeFile();
    // The same object opens the next file.
    QVERIFY(streamer.openFile(m_longMp3, rate, duration));
    QCOMPARE(rate, 44100);
    streamer.closeFile();
}

// A seek lands where asked on any packet, restarts the credit at 1000 whatever was granted,
// and nothing decoded before it is sent after it.
void tst_AudioStreamer::seekRestartsCredit()
{
    LoggedStreamer decoder;
    AudioStreamer &streamer = decoder.streamer;
    const PlaybackLog &log = decoder.log;
    QVERIFY(decoder.open(m_longMp3));
    streamer.start();
    QTRY_VERIFY(log.frameCount() > 0);
    streamer.readAudioFrame(1500);
    streamer.setStreamSeek(30);
    const int before = streamer.lastIndexBeforeSeek();
    QVERIFY(before > 0);
    const auto framesAfterSeek = [&log, before] {
        QList<AudioFrame> after;
        for (const AudioFrame &frame : log.frames()) {
            if (frame.index() > before)
                after << frame;
        }
        return after;
    };
    QTRY_COMPARE_WITH_TIMEOUT(framesAfterSeek().size(), 1001, 20000);
    QTest::qWait(100);
    const QList<AudioFrame> after = framesAfterSeek();
    QCOMPARE(after.size(), 1001);
    QVERIFY2(qAbs(after.first().pts() - 30) < 0.3, qPrintable(QString::number(after.first().pts())));
}

QTEST_GUILESS_MAIN(tst_AudioStreamer)
#include "tst_audiostreamer.moc"
