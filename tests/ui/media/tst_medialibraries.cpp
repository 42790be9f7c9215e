#include "media/VideoProbe.h"
#include "support/LogCapture.h"
#include "support/MediaFixtures.h"
#include "composer/SendRecordButton.h"
#include "composer/media/VoiceEncoder.h"
#include "media/AudioPlayer.h"
#include "media/AudioProbe.h"
#include "media/MediaLibraries.h"

#include <QtTest>

#include <dlfcn.h>

// FFmpeg and OpenAL are loaded when media is first used, not with the program: this test
// links the interface library as the program does. A library without the entry points the
// program calls makes every media feature fail as on a broken file, with the reason logged.
class tst_MediaLibraries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadedOnFirstUse();
    void libraryWithoutEntryPointsFailsTheFeatures();
    void childWithBrokenFfmpeg();
    void pointerOverRecordButtonLoadsAhead();
    void childPointerOverRecordButton();

private:
    MediaFixtures m_media;
    QString m_mp3;
};

namespace {

// Set in the child that runs with a broken FFmpeg.
const char kBrokenFfmpegChild[] = "KELVANI_TEST_BROKEN_FFMPEG";
const char kChildFunction[] = "childWithBrokenFfmpeg";
// Set in the child that hovers the record button.
const char kRecordButtonChild[] = "KELVANI_TEST_RECORD_BUTTON";
const char kRecordButtonFunction[] = "childPointerOverRecordButton";

const MediaLibraries::Library kFfmpegLibraries[] = {MediaLibraries::AvUtil, MediaLibraries::SwResample,
                                                    MediaLibraries::SwScale, MediaLibraries::AvCodec,
                                                    MediaLibraries::AvFormat};

// Whether the process has the library loaded, loading nothing.
bool isLoaded(MediaLibraries::Library library)
{
    void *handle = dlopen(MediaLibraries::soname(library), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Runs one test function of this executable in a child with the environment; whether it
// passed.
bool passesInChild(const QProcessEnvironment &environment, const char *function)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

void tst_MediaLibraries::initTestCase()
{
    m_media.useNullOutput();
    // The child's library path would break the ffmpeg command too: it is given the file.
    if (qEnvironmentVariableIsSet(kBrokenFfmpegChild))
        return;
    m_mp3 = m_media.tone(QStringLiteral("tone.mp3"), 1);
    QVERIFY(!m_mp3.isEmpty());
}

// Nothing of FFmpeg or OpenAL is loaded before a media feature needs it; reading a sound file
// loads FFmpeg alone, playing it OpenAL too.
void tst_MediaLibraries::loadedOnFirstUse()
{
    if (qEnvironmentVariableIsSet(kBrokenFfmpegChild) || qEnvironmentVariableIsSet(kRecordButtonChild))
        QSKIP("the child runs only its own function");
    for (MediaLibraries::Library library : kFfmpegLibraries)
        QVERIFY2(!isLoaded(library), MediaLibraries::soname(library));
    QVERIFY(!isLoaded(MediaLibraries::OpenAl));
    QVERIFY(!MediaLibraries::ffmpegLoaded());

    qint64 duration = 0;
    QVERIFY(getAudioFileDuration(m_mp3, duration));
    QVERIFY(qAbs(duration - 1000) < 50);
    for (MediaLibraries::Library library : kFfmpegLibraries)
        QVERIFY2(isLoaded(library), MediaLibraries::soname(library));
    QVERIFY(!isLoaded(MediaLibraries::OpenAl));
    QVERIFY(!MediaLibraries::openAlLoaded());

    AudioPlayer player;
    QSignalSpy ended(&player, &AudioPlayer::endOfFile);
    QVERIFY(player.setFilePath(m_mp3));
    QVERIFY(isLoaded(MediaLibraries::OpenAl));
    QVERIFY(ended.wait(5000));
    player.stop();
}

// A library by FFmpeg's name that lacks its entry points (here a copy of zlib found first
// on the library path) fails each FFmpeg feature cleanly, in a child of its own since a
// process loads once.
void tst_MediaLibraries::libraryWithoutEntryPointsFailsTheFeatures()
{
    if (qEnvironmentVariableIsSet(kBrokenFfmpegChild))
        QSKIP("the child runs only its own function");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString zlib = QStringLiteral("/lib/x86_64-linux-gnu/libz.so.1");
    QVERIFY(QFile::copy(zlib, folder.filePath(QString::fromLatin1(MediaLibraries::soname(MediaLibraries::AvFormat)))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kBrokenFfmpegChild), m_mp3);
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
    QVERIFY(passesInChild(environment, kChildFunction));
}

void tst_MediaLibraries::childWithBrokenFfmpeg()
{
    const QString mp3 = qEnvironmentVariable(kBrokenFfmpegChild);
    if (mp3.isEmpty())
        QSKIP("runs in the child of libraryWithoutEntryPointsFailsTheFeatures");
    LogCapture log(Logger::Warning);
    qint64 duration = -1;
    QVERIFY(!getAudioFileDuration(mp3, duration));
    QCOMPARE(hasAudioStream(mp3), ProbeFailed);
    VideoFileInfo info;
    QVERIFY(!getVideoFileInfo(mp3, &info));
    VoiceEncoder encoder;
    QVERIFY(!encoder.open(QDir::temp().filePath(QStringLiteral("voice.m4a")), 44100, 1, 16, 32000));
    AudioPlayer player;
    QVERIFY(!player.setFilePath(mp3));
    QVERIFY(!MediaLibraries::ffmpegLoaded());
    // Said once, naming the library and the entry point it lacks.
    const QStringList reasons = log.linesWith(QStringLiteral("media that needs it cannot play"));
    QCOMPARE(reasons.size(), 1);
    const QString expected = QStringLiteral("%1 has no av_find_best_stream")
                                     .arg(QLatin1String(MediaLibraries::soname(MediaLibraries::AvFormat)));
    QVERIFY2(reasons.first().contains(expected), qPrintable(reasons.first()));
    // OpenAL is a group of its own, untouched by FFmpeg's failure.
    QVERIFY(MediaLibraries::loadOpenAl());
}

// The pointer entering the record button starts loading both on a pool thread, before any
// press: a recording then loses none of its first words. In a child, where nothing of them
// is loaded yet.
void tst_MediaLibraries::pointerOverRecordButtonLoadsAhead()
{
    if (qEnvironmentVariableIsSet(kBrokenFfmpegChild) || qEnvironmentVariableIsSet(kRecordButtonChild))
        QSKIP("the child runs only its own function");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRecordButtonChild), QStringLiteral("1"));
    QVERIFY(passesInChild(environment, kRecordButtonFunction));
}

void tst_MediaLibraries::childPointerOverRecordButton()
{
    if (!qEnvironmentVariableIsSet(kRecordButtonChild))
        QSKIP("runs in the child of pointerOverRecordButtonLoadsAhead");
    SendRecordButton button(nullptr);
    QVERIFY(!isLoaded(MediaLibraries::AvCodec));
    QVERIFY(!isLoaded(MediaLibraries::OpenAl));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QTRY_VERIFY_WITH_TIMEOUT(MediaLibraries::ffmpegLoaded() && MediaLibraries::openAlLoaded(), 30000);
}

QTEST_MAIN(tst_MediaLibraries)
#include "tst_medialibraries.moc"
