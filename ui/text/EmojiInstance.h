#pragma once

#include "text/UniversalImages.h"

#include <QImage>

#include <vector>

class EmojiEntry;
class QPainter;

// The emoji pages of one size, each taken when one of its emoji is first drawn: read from
// its cache file (its digest checked then), or made from its sprite sheet alone and stored
// when the file is missing or fails its checks. A start only looks at the cache files'
// lengths and headers. Owned by EmojiManager, one per emoji size, for the whole run. Made on
// any thread (the start-up builds it on a worker, off the first window's path); drawn from
// the GUI thread once made.
class EmojiInstance
{
public:
    // sheetPrefix names the sprite sheets.
    EmojiInstance(int size, int emojiCount,
                  const QString &sheetPrefix = UniversalImages::builtInSheetPrefix());

    int size() const { return m_size; }
    // Draws the entry's size x size sprite with its top-left corner at (x, y), unscaled;
    // takes its page first when it is not in memory yet.
    void draw(QPainter *painter, const EmojiEntry *entry, int x, int y) const;
    // How many pages are in memory.
    int pagesInMemory() const;

private:
    // The page of a file: from its cache file when that fitted at the start and passes its
    // digest, else made from its sheet (decoded for it alone and freed at once) and stored.
    const QImage &page(unsigned file) const;
    QImage makePage(unsigned file) const;
    static QImage premultiplied(const QImage &page);

    int m_size;
    // Premultiplied, so painting them is a plain blend, as fast as a raster pixmap; null
    // until needed.
    mutable std::vector<QImage> m_pages;
    // Whether each cache file had its page's length and header at the start.
    std::vector<bool> m_cacheFits;
    UniversalImages m_images;
};
