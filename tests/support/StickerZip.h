#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Sticker package archives made at test time with QuaZip's writer: a valid package
// ("<id>.xml" and "<id>_xxhdpi/" with images) and the raw entry fields a hostile archive
// needs (a link's file type, a declared size that lies, names no tool would write).
namespace StickerZip {

constexpr quint32 kRegularFile = 0100644;
constexpr quint32 kExecutableFile = 0100755;
constexpr quint32 kFolder = 0040755;
constexpr quint32 kSymlink = 0120777;

struct Entry {
    QByteArray name;
    QByteArray data;
    // File type and permissions as a Unix mode, stored in the external attributes.
    quint32 mode = kRegularFile;
    // Stored with this uncompressed size instead of the data's (-1: the true size).
    qint64 declaredSize = -1;
    // Instead of data: this many bytes of zeros, deflated as they are made.
    qint64 zeros = -1;
    // A checksum that does not match the data.
    bool badCrc = false;
};

Entry file(const QByteArray &name, const QByteArray &data, quint32 mode = kRegularFile);
Entry folder(const QByteArray &name);
Entry link(const QByteArray &name, const QByteArray &target);
// `count` bytes of zeros, deflated without holding them in memory.
Entry zeros(const QByteArray &name, qint64 count);

QByteArray write(const QList<Entry> &entries);

// A package description of `stickers` stickers "1", "2", ... with images "<n>.png" and
// thumbnails "<n>_t.png".
QByteArray description(const QString &packageNumber, int stickers,
                       const QString &imagePrefix = QString());
// The entries of a valid package: description, image folder, image and thumbnail files.
QList<Entry> packageEntries(const QString &id, int stickers = 2, int imageBytes = 64);
QByteArray package(const QString &id, int stickers = 2, int imageBytes = 64);

} // namespace StickerZip
