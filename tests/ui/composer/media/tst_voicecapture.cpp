#include "support/MediaFixtures.h"
#include "ToneCaptureSource.h"
#include "composer/media/VoiceCapture.h"
#include "composer/media/VoiceEncoder.h"
#include "files/FileNamingPattern.h"
#include "media/MediaLibraries.h"

#include <QtTest>

#include <cmath>

// Voice recording from a tone-feeding capture source to the AAC file peers receive, read back
// with the ffmpeg and ffprobe commands as a player would.
class tst_VoiceCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordsAacFile();
    void formats_data();
    void formats();
    void refusals_data();
    void refusals();
    void endings_data();
    void endings();
    void recordingsInARow();
    void recordsFromOpenAl();

private:
    struct Finished
    {
        QString path;
        int durationMs = -1;
        bool onGuiThread = false;
    };

    // A capture on a tone source, its reports collected.
    VoiceCapture *newCapture(ToneCaptureSource **source, int frequency = 440);
    static QStringList voiceFiles();

    QList<Finished> m_finished;
};

namespace {

constexpr int kTone = 440;

// ffprobe's view of the file's first stream, as "key=value" lines.
QMap<QString, QString> probe(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries",
                                              "stream=codec_name,profile,sample_rate,channels",
                                              "-of", "default=noprint_wrappers=1", path});
    ffprobe.waitForFinished(30000);
    QMap<QString, QString> values;
    for (const QByteArray &line : ffprobe.readAllStandardOutput().split('\n')) {
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

// The file decoded by ffmpeg to mono samples in [-1, 1] at its own rate.
QVector<double> decode(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-ac", "1", "-f", "s16le", "-"});
    ffmpeg.waitForFinished(30000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    QVector<double> samples(bytes.size() / 2);
    const auto *raw = reinterpret_cast<const qint16 *>(bytes.constData());
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = raw[i] / 32768.0;
    return samples;
}

double rms(const QVector<double> &samples, int from, int to)
{
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += samples[i] * samples[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0;
}

// The tone's frequency from its rising zero crossings between from and to.
double frequency(const QVector<double> &samples, int from, int to, int rate)
{
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
    return double(crossings) * rate / (to - from);
}

// The ADTS headers one after another to the file's end: their count, or -1 at the first
// header that is not ours (AAC-LC, 44100 Hz, mono, no CRC) or a frame running past the end.
int adtsFrames(const QByteArray &file)
{
    int frames = 0;
    int at = 0;
    while (at < file.size()) {
        if (at + VoiceEncoder::kAdtsHeaderBytes > file.size())
            return -1;
        const auto byte = [&](int i) { return quint8(file[at + i]); };
        if (byte(0) != 0xFF || byte(1) != 0xF1 || byte(2) != 0x50 || (byte(3) & 0xC0) != 0x40)
            return -1;
        const int length = ((byte(3) & 0x03) << 11) | (byte(4) << 3) | (byte(5) >> 5);
        if (length <= VoiceEncoder::kAdtsHeaderBytes || at + length > file.size())
            return -1;
        at += length;
        ++frames;
    }
    return frames;
}

} // namespace

void tst_VoiceCapture::init()
{
    // The program loads FFmpeg once the pointer is over the record button, before a press:
    // the held time measured here is the recording's own.
    QVERIFY(MediaLibraries::loadFfmpeg());
    m_finished.clear();
    QDir folder = FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk);
    for (const QString &name : voiceFiles())
        folder.remove(name);
}

VoiceCapture *tst_VoiceCapture::newCapture(ToneCaptureSource **source, int frequency)
{
    auto tone = std::make_unique<ToneCaptureSource>(frequency);
    *source = tone.get();
    auto *capture = new VoiceCapture(std::move(tone), this);
    connect(capture, &VoiceCapture::recordFinished, this, [this](const QString &path, int durationMs) {
        m_finished.append({path, durationMs, QThread::currentThread() == thread()});
    });
    return capture;
}

QStringList tst_VoiceCapture::voiceFiles()
{
    return FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk).entryList(QDir::Files);
}

// A three-second recording is one new file in the voice folder that any player takes: every
// frame behind an AAC-LC mono 44100 Hz ADTS header, 64 kbit/s, its duration reported on the
// GUI thread, and the end of what was said (the last 100 ms) still in it.
void tst_VoiceCapture::recordsAacFile()
{
    ToneCaptureSource *source = nullptr;
    VoiceCapture *capture = newCapture(&source);
    QElapsedTimer clock;
    clock.start();
    capture->startRecording(44100, 1, 16, 64000);
    // The release's moment as the user made it, however late a busy machine runs the timer.
    qint64 heldMs = 0;
    QTimer::singleShot(3000, capture, [&] {
        heldMs = clock.elapsed();
        capture->stopRecording();
    });
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);

    const Finished finished = m_finished.first();
    QVERIFY(finished.onGuiThread);
    QVERIFY2(qAbs(finished.durationMs - heldMs) <= 100,
             qPrintable(QStringLiteral("%1 ms reported for %2 ms held").arg(finished.durationMs).arg(heldMs)));
    QCOMPARE(voiceFiles().size(), 1);
    const QFileInfo file(finished.path);
    QCOMPARE(file.absolutePath(), FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk).absolutePath());
    // The time parts carry no leading zeros (the file naming of received files too).
    QVERIFY2(QRegularExpression(QStringLiteral("^voice_\\d{4}_\\d{1,2}_\\d{1,2}-\\d{1,2}_\\d{1,2}_\\d{1,2}_\\d{1,3}_.{3}\\.m4a$"))
                     .match(file.fileName()).hasMatch(),
             qPrintable(file.fileName()));

    QFile stored(finished.path);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    QVERIFY(adtsFrames(bytes) > 0);
    QVERIFY2(qAbs(bytes.size() - 24000) <= 4800, qPrintable(QString::number(bytes.size())));
    const QMap<QString, QString> stream = probe(finished.path);
    QCOMPARE(stream.value("codec_name"), QStringLiteral("aac"));
    QCOMPARE(stream.value("profile"), QStringLiteral("LC"));
    QCOMPARE(stream.value("sample_rate"), QStringLiteral("44100"));
    QCOMPARE(stream.value("channels"), QStringLiteral("1"));

    // The decoder puts the encoder's delay of one frame before the first sample.
    const QVector<double> samples = decode(finished.path);
    const int end = int(source->deliveredFrames()) + VoiceEncoder::kFrameSamples;
    QVERIFY2(samples.size() >= end, qPrintable(QStringLiteral("%1 of %2").arg(samples.size()).arg(end)));
    const double toneLevel = ToneCaptureSource::kAmplitude / std::sqrt(2.0);
    const double lastLevel = rms(samples, end - 4410, end);
    QVERIFY2(lastLevel > 0.85 * toneLevel, qPrintable(QString::number(lastLevel)));
}

void tst_VoiceCapture::formats_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("fileRate");

    QTest::newRow("a rate under 8000 Hz records at 44100 Hz") << 7999 << 1 << 16 << 44100;
    QTest::newRow("22050 Hz stays 22050 Hz") << 22050 << 1 << 16 << 22050;
    QTest::newRow("8-bit samples") << 44100 << 1 << 8 << 44100;
    QTest::newRow("float samples") << 44100 << 1 << 32 << 44100;
    QTest::newRow("stereo") << 44100 << 2 << 16 << 44100;
}

// Every device format the capture accepts is heard as it was said: the file's rate and
// channels are the device's, and the tone keeps its pitch and level whatever the sample size.
void tst_VoiceCapture::formats()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, fileRate);

    ToneCaptureSource *source = nullptr;
    VoiceCapture *capture = newCapture(&source);
    capture->startRecording(rate, channels, bits, 64000);
    QCOMPARE(source->openedRate(), fileRate);
    QTimer::singleShot(500, capture, &VoiceCapture::stopRecording);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 10000);

    const QMap<QString, QString> stream = probe(m_finished.first().path);
    QCOMPARE(stream.value("sample_rate").toInt(), fileRate);
    QCOMPARE(stream.value("channels").toInt(), channels);
    const QVector<double> samples = decode(m_finished.first().path);
    const int from = fileRate / 10;
    const int to = int(source->deliveredFrames());
    QVERIFY(to > from + fileRate / 4);
    const double pitch = frequency(samples, from, to, fileRate);
    QVERIFY2(qAbs(pitch - kTone) < 10, qPrintable(QString::number(pitch)));
    const double level = rms(samples, from, to) / (ToneCaptureSource::kAmplitude / std::sqrt(2.0));
    QVERIFY2(level > 0.85 && level < 1.15, qPrintable(QString::number(level)));
}

void tst_VoiceCapture::refusals_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("microphone");

    QTest::newRow("three channels") << 44100 << 3 << 16 << true;
    QTest::newRow("24-bit samples") << 44100 << 1 << 24 << true;
    QTest::newRow("a rate AAC cannot carry") << 10000 << 1 << 16 << true;
    QTest::newRow("no microphone") << 44100 << 1 << 16 << false;
}

// A recording that cannot start says so before startRecording returns (the composer shows its
// toast at once), runs no thread and leaves no file.
void tst_VoiceCapture::refusals()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(bool, microphone);

    ToneCaptureSource *source = nullptr;
    VoiceCapture *capture = newCapture(&source);
    if (!microphone)
        source->refuseOpen();
    QSignalSpy errors(capture, &VoiceCapture::captureError);
    capture->startRecording(rate, channels, bits, 64000);
    QCOMPARE(errors.size(), 1);
    QVERIFY(!capture->isRunning());
    QVERIFY(voiceFiles().isEmpty());
}

void tst_VoiceCapture::endings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("reported");

    QTest::newRow("stop: the file is reported") << "stop" << true;
    QTest::newRow("cancel: nothing is reported and the file goes") << "cancel" << false;
    QTest::newRow("a device error ends the recording as a stop") << "device error" << true;
}

// How a recording ends decides what is left: a stopped one or one the device broke off is a
// reported file with its length; a cancelled one is nothing at all.
void tst_VoiceCapture::endings()
{
    QFETCH(QString, ending);
    QFETCH(bool, reported);

    ToneCaptureSource *source = nullptr;
    VoiceCapture *capture = newCapture(&source);
    if (ending == QLatin1String("device error"))
        source->failAfterMs(400);
    QSignalSpy threadEnded(capture, &QThread::finished);
    capture->startRecording(44100, 1, 16, 64000);
    if (ending == QLatin1String("stop"))
        QTimer::singleShot(400, capture, &VoiceCapture::stopRecording);
    else if (ending == QLatin1String("cancel"))
        QTimer::singleShot(400, capture, &VoiceCapture::cancelRecording);
    QVERIFY(threadEnded.wait(10000));
    QCoreApplication::processEvents();

    QCOMPARE(m_finished.size(), reported ? 1 : 0);
    QCOMPARE(voiceFiles().size(), reported ? 1 : 0);
    // The length is what the device delivered, with at most the encoder's delay and the last
    // frame's padding (a frame of 1024 samples each) on top.
    const int deliveredMs = int(source->deliveredFrames() * 1000 / 44100);
    if (reported)
        QVERIFY2(m_finished.first().durationMs >= deliveredMs && m_finished.first().durationMs <= deliveredMs + 50,
                 qPrintable(QStringLiteral("%1 ms of %2 ms").arg(m_finished.first().durationMs).arg(deliveredMs)));
}

// One capture serves recording after recording: a press while the last one is still being
// finished waits for it and gets a file of its own, and the capture going away during a hold
// ends that recording cleanly, leaving nothing behind.
void tst_VoiceCapture::recordingsInARow()
{
    ToneCaptureSource *source = nullptr;
    VoiceCapture *capture = newCapture(&source);
    capture->startRecording(44100, 1, 16, 64000);
    QTRY_VERIFY(source->deliveredFrames() >= 44100 * 3 / 10);
    capture->stopRecording();
    capture->startRecording(44100, 1, 16, 64000);
    QTimer::singleShot(300, capture, &VoiceCapture::stopRecording);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 2, 10000);
    QVERIFY(m_finished.at(0).path != m_finished.at(1).path);
    for (const Finished &finished : qAsConst(m_finished))
        QVERIFY(adtsFrames([&] {
                    QFile file(finished.path);
                    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                }()) > 0);

    capture->startRecording(44100, 1, 16, 64000);
    QTRY_VERIFY(source->deliveredFrames() >= 44100 / 5);
    delete capture;
    QCoreApplication::processEvents();
    QCOMPARE(m_finished.size(), 2);
    QCOMPARE(voiceFiles().size(), 2);
}

// The real road from the default microphone through OpenAL: ALSA's file plugin stands in for
// the sound card, its capture reading a tone from a file (as fast as it is asked, not in real
// time, so only the sound is checked, not the length). Skipped where OpenAL reaches no ALSA.
void tst_VoiceCapture::recordsFromOpenAl()
{
    MediaFixtures media;
    const QString tone = media.make(QStringLiteral("tone.raw"), {"-f", "lavfi", "-i", "sine=frequency=440:duration=60",
                                                                 "-ac", "1", "-ar", "44100", "-f", "s16le"});
    QVERIFY(!tone.isEmpty());
    // ALSA's own configuration, then ours on top; the user's files are left alone.
    const QString alsaConfig = QStringLiteral("/usr/share/alsa/alsa.conf");
    if (!QFile::exists(alsaConfig))
        QSKIP("ALSA's configuration is not installed here");
    const QString captureConfig = media.writeText(QStringLiteral("capture.conf"),
                                                  "pcm.!default {\n type file\n slave { pcm { type null } }\n"
                                                  " file \"/dev/null\"\n infile \"" + QFile::encodeName(tone)
                                                          + "\"\n format \"raw\"\n}\n");
    QVERIFY(!captureConfig.isEmpty());
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig + QLatin1Char(':') + captureConfig));
    qputenv("ALSOFT_DRIVERS", "alsa");

    auto *capture = new VoiceCapture(this);
    connect(capture, &VoiceCapture::recordFinished, this,
            [this](const QString &path, int durationMs) { m_finished.append({path, durationMs, true}); });
    QSignalSpy errors(capture, &VoiceCapture::captureError);
    capture->startRecording(44100, 1, 16, 64000);
    if (!errors.isEmpty())
        QSKIP("OpenAL opens no ALSA capture device here");
    QTimer::singleShot(100, capture, &VoiceCapture::stopRecording);
    QTRY_COMPARE_WITH_TIMEOUT(m_finished.size(), 1, 30000);

    const QVector<double> samples = decode(m_finished.first().path);
    QVERIFY(samples.size() > 44100);
    const double pitch = frequency(samples, 4410, 44100, 44100);
    QVERIFY2(qAbs(pitch - kTone) < 10, qPrintable(QString::number(pitch)));
}

QTEST_MAIN(tst_VoiceCapture)
#include "tst_voicecapture.moc"
