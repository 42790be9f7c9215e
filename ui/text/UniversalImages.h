#pragma once

#include <QImage>
#include <QString>

// The sprite sheets and the cache files behind the emoji pages of one size: decodes a sheet
// while its page is made from it, stores each page in its cache file and reads it back
// verified. Owned by an EmojiInstance; GUI thread.
//
// A cache file: the big-endian 32-bit values 1, size, page width, page height, the page's
// alpha-premultiplied pixels (0xAARRGGBB, least significant byte first, no line padding),
// then the SHA-256 digest of everything before it.
class UniversalImages
{
public:
    // Pixels of one sprite in the sheets.
    static constexpr int SpriteSize = 72;

    // sheetPrefix + n + ".webp" (n from 1) names the sheets; the built-in ones by default.
    explicit UniversalImages(const QString &sheetPrefix = builtInSheetPrefix());

    static QString builtInSheetPrefix();

    // Sets the number of emoji the pages cover; the file count follows from it.
    void init(int emojiCount);
    unsigned fileCount() const { return m_fileCount; }
    // 16 rows, fewer in the last file (as many as its emoji fill).
    int rowsOfFile(int fileIndex) const;

    // The decoded sheet of a file, 32-bit premultiplied; null (with a warning) when it does
    // not decode. One sheet is some megabytes: the caller keeps it only while it makes pages.
    QImage decodeSheet(int fileIndex) const;

    // A new page of emoji `size` px from the sheet of fileIndex, stored in its cache file
    // (*stored, when given, tells whether it was). Null when size is not positive or the index
    // is outside the files; transparent, and not stored, when the sheet is not a 32-bit
    // picture of the sheets' width and at least the page's rows.
    QImage generate(int size, int fileIndex, const QImage &sheet, bool *stored = nullptr) const;
    // The page read from its cache file; null when the file is missing, of another length or
    // header, or fails its digest (a file failing its digest is also removed).
    QImage loadFromFile(int size, int fileIndex) const;
    // Whether the cache file is there with the length and header of its page: what a start
    // checks. Its digest is checked when the page is read.
    bool cacheFileFits(int size, int fileIndex) const;
    // Writes the page under a temporary name and renames it into place, so a cache file is
    // either whole or absent; the folder is made when missing. False when nothing was stored.
    bool writeCache(const QImage &page, int size, int fileIndex) const;

    // "kdata/emoji" in the data folder.
    static QString cacheFolder();
    static QString cachePath(int size, int fileIndex);
    // "cache_" + size + "_".
    static QString cacheFilePrefix(int size);

private:
    bool sheetFits(const QImage &sheet, int rows) const;
    // Checks the cache file's length and header; with `whole` also reads it into `whole` in
    // one piece and checks its digest.
    bool readCacheFile(int size, int fileIndex, QByteArray *whole) const;

    QString m_sheetPrefix;
    unsigned m_fileCount = 0;
    int m_emojiCount = 0;
};
