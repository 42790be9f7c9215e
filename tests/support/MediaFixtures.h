#pragma once

#include <QStringList>
#include <QTemporaryDir>

// Media files made at test time by the ffmpeg command from its lavfi sources, in a temporary
// folder that goes with the object; and OpenAL Soft pointed at its null or wave back end, so
// no sound card is needed. Test thread.
class MediaFixtures
{
public:
    MediaFixtures();

    QString folder() const { return m_folder.path(); }
    // Runs "ffmpeg <arguments> <folder>/<name>"; the path, or empty when ffmpeg failed.
    QString make(const QString &name, const QStringList &arguments) const;
    // A sine tone of `seconds` at `frequency` Hz, encoded by the file name's extension.
    QString tone(const QString &name, double seconds, int frequency = 440) const;
    QString writeText(const QString &name, const QByteArray &text) const;

    // Before the first OpenAL call of the process: every device mixes in real time into
    // nothing (null) or into `wavePath` as 16-bit stereo at 44100 Hz (wave), rewritten by each
    // device opened.
    void useNullOutput() const;
    void useWaveOutput(const QString &wavePath) const;
    // Before the first OpenAL call of the process: no back end is allowed, so no output
    // device opens, as on a machine without sound.
    void useNoOutput() const;

private:
    void writeOutputConfig(const QByteArray &driver, const QByteArray &extra) const;

    QTemporaryDir m_folder;
};
