#pragma once

#include "text/UniversalImages.h"

#include <QImage>

#include <vector>

class EmojiEntry;
class QPainter;

// The emoji pages of one size: checked against their cache files, or made from the sprite
// sheets (and stored) from the first file that is missing or damaged on, when made; each
// page is read into memory only when one of its emoji is first drawn. Owned by EmojiManager,
// one per emoji size, for the whole run. Made on any thread (the start-up builds it on a
// worker, off the first window's path); drawn from the GUI thread once made.
class EmojiInstance
{
public:
    // Checks or builds every cache file before it returns; sheetPrefix names the sprite
    // sheets.
    EmojiInstance(int size, int emojiCount,
                  const QString &sheetPrefix = UniversalImages::builtInSheetPrefix());

    int size() const { return m_size; }
    // Draws the entry's size x size sprite with its top-left corner at (x, y), unscaled;
    // reads its page first when it is not in memory yet.
    void draw(QPainter *painter, const EmojiEntry *entry, int x, int y) const;
    // How many pages are in memory.
    int pagesInMemory() const;

private:
    // The first file that is missing or fails its checks; the file count when none does.
    unsigned firstUnsoundCache() const;
    // Makes the pages from `first` on and stores them; a page that could not be stored
    // stays in memory, the only place it is.
    void generateFrom(unsigned first);
    // The page of a file, read from its cache file (or made again when the file has gone
    // bad since the start); null when even that fails.
    const QImage &page(unsigned file) const;
    static QImage premultiplied(const QImage &page);

    int m_size;
    // Premultiplied, so painting them is a plain blend, as fast as a raster pixmap; null
    // until needed.
    mutable std::vector<QImage> m_pages;
    mutable UniversalImages m_images;
};
