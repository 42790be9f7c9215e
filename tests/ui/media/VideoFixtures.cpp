/*
 * Makes small clips from ffmpeg's generated sources and turns some of them into damaged variants.
 * Each variant loads the finished file into memory, changes or cuts its bytes by offset and writes
 * it back over the same path. A failed step in a variant gives an empty path, so callers test the
 * returned path before using it.
 */
#include "VideoFixtures.h"

#include <QFile>
#include <QtEndian>

namespace {

// A short write counts as a failure, not only a failed open.
bool rewrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An unreadable file gives an empty array, which the callers catch by a failed search or a size
// check.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void putBigEndian32(QByteArray &bytes, int at, quint32 value)
{
    qToBigEndian(value, bytes.data() + at);
}

} // namespace

namespace VideoFixtures {

QString clip(const MediaFixtures &media, const QString &name, const QString &size, const QString &rate,
             double seconds, bool withSound)
{
    QStringList arguments{"-f", "lavfi", "-i",
                          QStringLiteral("testsrc=size=%1:rate=%2:duration=%3").arg(size, rate).arg(seconds)};
    if (withSound)
        arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    // Codec options come after both inputs, because ffmpeg applies options to the next file on its
    // command line.
    if (name.endsWith(QLatin1String(".mp4")))
        arguments << "-c:v" << "libx264" << "-preset" << "ultrafast" << "-pix_fmt" << "yuv420p";
    if (withSound)
        arguments << "-c:a" << "aac";
    return media.make(name, arguments);
}

QString withoutFrameRate(const MediaFixtures &media, const QString &name)
{
    const QString path = media.make(name, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25", "-frames:v", "5",
                                           "-c:v", "mjpeg"});
    QByteArray bytes = readAll(path);
    // Every sample lasts 0 ticks ("stts" entries: count, duration).
    const int stts = bytes.indexOf("stts");
    // The byte after the "mdhd" type is the version: version 1 has 64-bit times, so the duration
    // would not be at offset 20.
    const int mdhd = bytes.indexOf("mdhd");
    if (path.isEmpty() || stts < 0 || mdhd < 0 || bytes.at(mdhd + 4) != 0)
        return QString();
    const quint32 entries = qFromBigEndian<quint32>(bytes.constData() + stts + 8);
    // Each entry takes 8 bytes: the first duration is at stts + 16, the second at stts + 24.
    for (quint32 i = 0; i < entries; ++i)
        putBigEndian32(bytes, stts + 16 + 8 * int(i), 0);
    // Version 0 "mdhd": version and flags, creation and change times, time scale, duration.
    putBigEndian32(bytes, mdhd + 20, 0);
    return rewrite(path, bytes) ? path : QString();
}

QString withoutPictures(const MediaFixtures &media, const QString &name)
{
    const QString path = clip(media, name, QStringLiteral("64x48"), QStringLiteral("25"), 0.2, false);
    const QByteArray bytes = readAll(path);
    if (bytes.size() < 13)
        return QString();
    // Header and screen descriptor (13 bytes), then the global colour table when its flag is set.
    const quint8 flags = quint8(bytes.at(10));
    // The low three bits n mean 2^(n+1) colours of three bytes: n = 7 gives 768 bytes, so 781 are
    // kept before the closing ';'.
    const int table = (flags & 0x80) ? 3 * (1 << ((flags & 0x07) + 1)) : 0;
    return rewrite(path, bytes.left(13 + table) + QByteArray(1, ';')) ? path : QString();
}

} // namespace VideoFixtures
