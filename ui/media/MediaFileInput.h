#pragma once

#include <QString>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVStream;

// One media file opened for demuxing with FFmpeg, its stream information read. Every open of a
// file in the program goes through it: only the local file itself is read (no URL, no other
// file named inside it) and only in the containers the client plays, so a playlist or concat
// list sent by a peer cannot reach anything else. Owned by one thread at a time.
class MediaFileInput
{
public:
    MediaFileInput() = default;
    ~MediaFileInput();
    MediaFileInput(const MediaFileInput &) = delete;
    MediaFileInput &operator=(const MediaFileInput &) = delete;

    // Opens `path` (an empty path opens nothing) and reads its stream information; false,
    // with nothing left open, when either fails. Closes what was open before.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_format != nullptr; }
    AVFormatContext *format() const { return m_format; }

    // The index of the best stream of `mediaType` (an AVMediaType) with a decoder, which is
    // written to `decoder`; negative when the file has none.
    int bestStream(int mediaType, const AVCodec **decoder) const;
    // A decoder context for the stream, filled from its parameters and opened with
    // `threadCount` threads (0: as many as the machine has); null when it cannot be. The
    // caller frees it (avcodec_free_context).
    AVCodecContext *openDecoder(int streamIndex, const AVCodec *decoder, int threadCount = 1) const;

    // The stream's duration in seconds, the container's when the stream does not know its own;
    // negative when neither is known.
    double durationSeconds(const AVStream *stream) const;
    // A bare ADTS stream (the voice messages' format), whose duration FFmpeg only guesses
    // from the bit rate of its first frames: getAudioFileDuration counts it instead.
    bool isBareAdts() const;

    // The demuxers a file may be read with (FFmpeg's "format_whitelist").
    static const char *formatWhitelist();
    // Sends FFmpeg's own messages to the project's log instead of standard error; every open
    // does it, and so does anything that uses FFmpeg before one.
    static void routeFfmpegLog();

private:
    AVFormatContext *m_format = nullptr;
};
