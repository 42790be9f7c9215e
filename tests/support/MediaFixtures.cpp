/*
 * Makes test media by running ffmpeg into a temporary folder, and steers OpenAL Soft through a
 * configuration file in that same folder. The three output choices all end in `writeOutputConfig`,
 * which rewrites the one file and sets the environment, so the last choice stands. The folder goes
 * with the object, and returned paths and ALSOFT_CONF then name files that no longer exist.
 */
#include "support/MediaFixtures.h"

#include <QFile>
#include <QProcess>

namespace {

const QString kFfmpeg = QStringLiteral("ffmpeg");
const QString kConfigName = QStringLiteral("alsoft.conf");

} // namespace

MediaFixtures::MediaFixtures() = default;

QString MediaFixtures::make(const QString &name, const QStringList &arguments) const
{
    const QString path = m_folder.filePath(name);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -y replaces a file an earlier call made under the same name, and -nostdin keeps ffmpeg off
    // the test's own input.
    ffmpeg.start(kFfmpeg, QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} << arguments << path);
    // `waitForFinished` is also false when the program could not start, so a missing ffmpeg gives
    // the empty path just as a failed run or one over 60 seconds does.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

QString MediaFixtures::tone(const QString &name, double seconds, int frequency) const
{
    // A call with 0.5 seconds and the default frequency asks for
    // "sine=frequency=440:duration=0.5".
    return make(name, {"-f", "lavfi", "-i",
                       QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds)});
}

QString MediaFixtures::writeText(const QString &name, const QByteArray &text) const
{
    const QString path = m_folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

void MediaFixtures::useNullOutput() const
{
    writeOutputConfig("null", QByteArray());
}

void MediaFixtures::useWaveOutput(const QString &wavePath) const
{
    writeOutputConfig("wave", "[wave]\nfile = " + QFile::encodeName(wavePath) + "\n");
}

void MediaFixtures::useNoOutput() const
{
    // A name no back end has: the list of back ends to try is empty.
    writeOutputConfig("no-such-backend", QByteArray());
}

void MediaFixtures::writeOutputConfig(const QByteArray &driver, const QByteArray &extra) const
{
    // Plain 16-bit samples without dither or limiter, so silence is exact zeros and a level
    // is the source's level.
    writeText(kConfigName, "[general]\ndrivers = " + driver
                               + "\nfrequency = 44100\nchannels = stereo\nsample-type = int16\n"
                                 "dither = false\noutput-limiter = false\n"
                               + extra);
    qputenv("ALSOFT_CONF", QFile::encodeName(m_folder.filePath(kConfigName)));
    // This variable takes the place of the file's drivers entry, so a value inherited from the
    // environment cannot win over the chosen back end.
    qputenv("ALSOFT_DRIVERS", driver);
}
