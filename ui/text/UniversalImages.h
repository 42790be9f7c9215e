#pragma once

#include <QImage>
#include <QString>

#include <vector>

// The sprite sheets and the cache files behind the emoji pages of one size: decodes the
// sheets while pages are made from them, stores each page in its cache file and reads it
// back verified. Owned by an EmojiInstance; GUI thread.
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

    // Decodes every sheet (once; a sheet that fails to decode stays a null image).
    void loadSheets();
    void releaseSheets();
    bool sheetsLoaded() const { return !m_sheets.empty(); }

    // A new page of emoji `size` px from sheet fileIndex, stored in its cache file (*stored,
    // when given, tells whether it was). Null when size is not positive or the sheet was not
    // loaded; transparent, and not stored, when the sheet is not a 32-bit picture of the
    // sheets' width and at least the page's rows.
    QImage generate(int size, int fileIndex, bool *stored = nullptr);
    // The page read from its cache file; null when the file is missing, of another length or
    // header, or fails its digest (a file failing its digest is also removed).
    QImage loadFromFile(int size, int fileIndex) const;
    // The same checks as loadFromFile, reading the file in blocks and keeping nothing of it.
    bool cacheFileIsSound(int size, int fileIndex) const;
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
    // Checks the cache file's length, header and digest; with `whole` the file is read into
    // it in one piece, otherwise in blocks that are not kept.
    bool readCacheFile(int size, int fileIndex, QByteArray *whole) const;

    QString m_sheetPrefix;
    std::vector<QImage> m_sheets;
    unsigned m_fileCount = 0;
    int m_emojiCount = 0;
};
