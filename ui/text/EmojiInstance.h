#pragma once

#include "text/UniversalImages.h"

#include <QImage>

#include <vector>

class EmojiEntry;
class QPainter;

// The emoji pages of one size: read from the cache files, or made from the sprite sheets
// (and stored) from the first file that is missing or damaged on. Owned by EmojiManager,
// one per emoji size, for the whole run. Made on any thread (the start-up builds it on a
// worker, off the first window's path); drawn from the GUI thread once made.
class EmojiInstance
{
public:
    // Loads or builds every page before it returns; sheetPrefix names the sprite sheets.
    EmojiInstance(int size, int emojiCount,
                  const QString &sheetPrefix = UniversalImages::builtInSheetPrefix());

    int size() const { return m_size; }
    // Draws the entry's size x size sprite with its top-left corner at (x, y), unscaled.
    void draw(QPainter *painter, const EmojiEntry *entry, int x, int y) const;

private:
    void loadCaches();
    void generateCache();
    void addPage(const QImage &page);
    bool isComplete() const;

    int m_size;
    // Premultiplied, so painting them is a plain blend, as fast as a raster pixmap.
    std::vector<QImage> m_pages;
    UniversalImages m_images;
};
