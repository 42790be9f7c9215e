#include "media/VideoProbe.h"
#include "support/MediaFixtures.h"

#include <QtTest>

// The video probe and frame grab over files the ffmpeg command makes at test time; pictures
// are compared with the frame ffmpeg itself decodes at the same time.
class tst_VideoProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probes_data();
    void probes();
    void frames_data();
    void frames();

private:
    QString fixture(const QString &name);
    // ffmpeg's own picture at `seconds`, RGB888 at the video's size.
    QImage ffmpegFrame(const QString &path, double seconds, const QSize &size) const;

    MediaFixtures m_media;
    QString m_video;
};

namespace {

const QString kVideo = QStringLiteral("video.mp4");
const QString kUnknownLength = QStringLiteral("unknown.mkv");
const QString kTruncated = QStringLiteral("truncated.mp4");
constexpr qint64 kVideoMicroseconds = 10000000;

// Key frames every 1.2 s, B-frames between: the middle (5 s) is no key frame.
const QStringList kTenSeconds = {"-f", "lavfi", "-i", "testsrc=duration=10:size=1280x720:rate=25", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-bf", "2", "-g", "30", "-pix_fmt", "yuv420p"};
const QStringList kSmall = {"-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25"};

// Mean absolute difference of the two pictures' bytes, 255 when their sizes or formats differ.
double difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *lineA = a.constScanLine(y);
        const uchar *lineB = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x)
            sum += qAbs(int(lineA[x]) - int(lineB[x]));
    }
    return double(sum) / (qint64(a.width()) * a.height() * 3);
}

} // namespace

void tst_VideoProbe::initTestCase()
{
    m_video = m_media.make(kVideo, kTenSeconds);
    QVERIFY(!m_video.isEmpty());
}

QString tst_VideoProbe::fixture(const QString &name)
{
    const QString path = QDir(m_media.folder()).filePath(name);
    if (name == kVideo || QFile::exists(path))
        return path;
    if (name == kUnknownLength) {
        // Written to a pipe, a Matroska file cannot go back to record its duration.
        QProcess ffmpeg;
        ffmpeg.setStandardOutputFile(path);
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-loglevel", "error"} << kSmall
                                                       << "-c:v" << "mpeg4" << "-f" << "matroska" << "pipe:1");
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
    }
    if (name == kTruncated) {
        // The index up front, then only the first few hundred bytes of the pictures.
        const QString whole = m_media.make(QStringLiteral("whole.mp4"),
                                           QStringList(kSmall) << "-c:v" << "mpeg4" << "-movflags" << "+faststart");
        QFile in(whole);
        QFile out(path);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return QString();
        const QByteArray bytes = in.readAll();
        out.write(bytes.left(bytes.indexOf("mdat") + 300));
        return path;
    }
    return QString();
}

QImage tst_VideoProbe::ffmpegFrame(const QString &path, double seconds, const QSize &size) const
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-ss", QString::number(seconds), "-i", path,
                                            "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    ffmpeg.waitForFinished(60000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    if (bytes.size() != size.width() * size.height() * 3)
        return QImage();
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        memcpy(image.scanLine(y), bytes.constData() + y * size.width() * 3, size.width() * 3);
    return image;
}

void tst_VideoProbe::probes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("probed");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QSize>("resolution");

    QTest::newRow("10 s at 1280x720") << kVideo << QStringList() << true << kVideoMicroseconds << QSize(1280, 720);
    QTest::newRow("audio before video: the video stream")
        << "late.mp4"
        << QStringList{"-f", "lavfi", "-i", "sine=duration=2", "-f", "lavfi", "-i",
                       "testsrc=duration=2:size=320x240:rate=25", "-map", "0:a", "-map", "1:v", "-c:a", "aac",
                       "-c:v", "mpeg4"}
        << true << qint64(2000000) << QSize(320, 240);
    QTest::newRow("two videos: the first in the file")
        << "two.mkv"
        << QStringList{"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-f", "lavfi", "-i",
                       "testsrc=duration=2:size=320x240:rate=25", "-map", "0:v", "-map", "1:v", "-c:v", "mpeg4"}
        << true << qint64(2000000) << QSize(160, 120);
    QTest::newRow("a length nobody knows is none") << kUnknownLength << QStringList() << true << qint64(0)
                                                   << QSize(320, 240);
    QTest::newRow("audio only") << "tone.m4a" << QStringList{"-f", "lavfi", "-i", "sine=duration=1"} << false
                                << qint64(0) << QSize(-1, -1);
    QTest::newRow("not a video") << "notes.mp4" << QStringList() << false << qint64(0) << QSize(-1, -1);
    QTest::newRow("a missing file") << "missing.mp4" << QStringList() << false << qint64(0) << QSize(-1, -1);
}

// A video is described by its first video stream and its container's length in microseconds
// (none when the container does not know it, never a negative number); a file without
// pictures is refused and the record keeps its defaults.
void tst_VideoProbe::probes()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(bool, probed);
    QFETCH(qint64, duration);
    QFETCH(QSize, resolution);

    QString path;
    if (!arguments.isEmpty())
        path = m_media.make(name, arguments);
    else if (name == QLatin1String("notes.mp4"))
        path = m_media.writeText(name, "not a video at all\n");
    else
        path = fixture(name).isEmpty() ? QDir(m_media.folder()).filePath(name) : fixture(name);
    QVERIFY(!path.isEmpty());

    VideoFileInfo info;
    QCOMPARE(getVideoFileInfo(path, &info), probed);
    QVERIFY2(qAbs(info.duration() - duration) <= 50000, qPrintable(QString::number(info.duration())));
    QCOMPARE(info.resolution(), resolution);
    QCOMPARE(info.filePath(), probed ? path : QString());
}

void tst_VideoProbe::frames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("grabbed");
    QTest::addColumn<double>("seconds");

    QTest::newRow("the middle, between key frames") << kVideo << true << 5.0;
    QTest::newRow("no known length: the first picture") << kUnknownLength << true << 0.0;
    QTest::newRow("a file cut before its first picture") << kTruncated << false << 0.0;
}

// The thumbnail is the whole picture at the middle of the video, decoded from the key frame
// before it, so it matches what ffmpeg shows there; when no picture decodes the grab fails
// and the caller's picture stays as it was.
void tst_VideoProbe::frames()
{
    QFETCH(QString, name);
    QFETCH(bool, grabbed);
    QFETCH(double, seconds);

    const QString path = fixture(name);
    QVERIFY(!path.isEmpty());
    VideoFileInfo info;
    QVERIFY(getVideoFileInfo(path, &info));
    const QImage untouched(2, 2, QImage::Format_RGB888);
    QImage image = untouched;
    QCOMPARE(getVideoThumbnail(info, &image), grabbed);
    if (!grabbed) {
        QCOMPARE(image, untouched);
        return;
    }
    QCOMPARE(image.size(), info.resolution());
    QCOMPARE(image.format(), QImage::Format_RGB888);
    const QImage expected = ffmpegFrame(path, seconds, info.resolution());
    QVERIFY(!expected.isNull());
    const double atTime = difference(image, expected);
    QVERIFY2(atTime < 0.5, qPrintable(QString::number(atTime)));
    // The picture before differs more: the grab took the right one, not a neighbour.
    const QImage before = ffmpegFrame(path, seconds - 0.04, info.resolution());
    if (seconds > 0)
        QVERIFY2(difference(image, before) > atTime, qPrintable(QString::number(difference(image, before))));
}

QTEST_MAIN(tst_VideoProbe)
#include "tst_videoprobe.moc"
