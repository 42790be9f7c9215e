#pragma once

#include <QString>

// What hasAudioStream found.
enum AudioProbeResult { ProbeFailed = 1, HasAudio = 2, NoAudio = 3 };

// The duration of the file's audio stream in milliseconds, the fraction cut off (the
// container's duration when the stream does not know its own); false, leaving `duration`
// untouched, when the file does not open, has no decodable audio stream or no known duration.
// Blocks while FFmpeg reads the file's stream information; any thread.
bool getAudioFileDuration(const QString &path, qint64 &duration);

// Whether the file has an audio stream; ProbeFailed for an empty path or a file that does not
// open. Blocks like getAudioFileDuration; any thread.
AudioProbeResult hasAudioStream(const QString &path);
