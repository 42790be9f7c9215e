#pragma once

#include "text/EmojiEntry.h"

#include <QFuture>
#include <QPixmap>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

class EmojiInstance;
class QPainter;

// The process-wide emoji service: the table of every emoji the client knows, lookups in
// text, the "emoji://e." links that name entries, the picker's section lists, and the emoji's
// pictures at the two emoji sizes. Created on first use, never destroyed; GUI thread. init()
// sets it all up once at start-up: the table at once, the pictures on a worker, so the
// first window does not wait for them; the first drawing does, when they are not ready yet.
class EmojiManager
{
public:
    // Picker sections; Recent is kept by the picker itself and has no list here.
    enum Section { Recent = 0, People, Nature, Food, Activities, Travel, Objects, Symbols,
                   SectionCount };

    static EmojiManager *instance();

    // Fills the table, fixes the two emoji sizes from the interface fonts (the heights of the
    // normal and the bold title font) and starts loading or building their pictures in the
    // background; called by the start-up, after the interface scale is set and before any
    // lookup or drawing. Later calls do nothing.
    void init();
    // The table alone, for lookups and links without pictures (no GUI needed).
    void initTable();
    // The pictures at the two sizes, from the cache files or else from the sprite sheets
    // that sheetPrefix names (the built-in ones by default); blocks until both are ready.
    // Once per run: init() calls it, as does a test with sizes and sheets of its own.
    void initSprites(int smallSize, int largeSize, const QString &sheetPrefix = QString());

    int count() const { return int(m_entries.size()); }
    // Null when index, taken as unsigned, is not below count().
    const EmojiEntry *byIndex(int index) const;

    // The emoji that starts at begin, by the longest match over the table's keys; null when
    // none starts there. On a match *length (when non-null) gets the units it covers; on no
    // match *length is left alone.
    const EmojiEntry *find(const QChar *begin, const QChar *end, int *length = nullptr) const;
    const EmojiEntry *find(const QString &text, int *length = nullptr) const;
    // Walks text once in order: onText(QString) for each run without emoji (never empty),
    // onEmoji(const EmojiEntry *) for each emoji; a surrogate pair is never split.
    template <typename OnText, typename OnEmoji>
    void forEachRun(const QString &text, OnText onText, OnEmoji onEmoji) const
    {
        const QChar *begin = text.constData();
        const QChar *end = begin + text.size();
        const QChar *run = begin;
        for (const QChar *c = begin; c < end;) {
            int length = 0;
            const EmojiEntry *emoji = find(c, end, &length);
            if (!emoji || length <= 0) {
                c += (c->isHighSurrogate() && c + 1 < end && (c + 1)->isLowSurrogate()) ? 2 : 1;
                continue;
            }
            if (c > run)
                onText(QString(run, int(c - run)));
            onEmoji(emoji);
            c += length;
            run = c;
        }
        if (end > run)
            onText(QString(run, int(end - run)));
    }

    // "emoji://e." followed by the entry's index; fromUrl gives the entry back, or null.
    static QString toUrl(const EmojiEntry *entry);
    const EmojiEntry *fromUrl(const QString &url) const;

    // The entries of one picker section in picker order; empty for Recent and for numbers
    // outside the sections. Built on the first request and kept.
    QVector<const EmojiEntry *> categories(int section) const;

    // The emoji size for normal text (the normal font's height) and for the picker and
    // large text (the title font's height).
    int smallSize() const { return m_smallSize; }
    int largeSize() const { return m_largeSize; }
    // The picker's button size: largeSize, or 0 while it is negative.
    int getLargeSize() const { return m_largeSize < 0 ? 0 : m_largeSize; }

    // The emoji for a text line lineHeight px high: as wide as the emoji and lineHeight
    // high, the emoji centred vertically (cut at both edges when the line is lower). Lines
    // below largeSize get the small emoji, others the large one. Made on the first request
    // and kept for the run: every later call for the same line height and emoji returns the
    // same pixmap, which rich text registers under toUrl(entry). Null for a null entry.
    const QPixmap *draw(const EmojiEntry *entry, int lineHeight);
    // The emoji alone, scaled to side x side px from its large picture, for lines that show it
    // no taller than their letters. Made on the first request and kept for the run; null for a
    // null entry.
    const QPixmap *drawScaled(const EmojiEntry *entry, int side);
    // Paints the emoji with its top-left corner at (x, y), unscaled; size must be smallSize
    // or largeSize, any other size paints nothing.
    void paint(QPainter *painter, const EmojiEntry *entry, int size, int x, int y) const;

private:
    EmojiManager();
    // Blocks until the background loading init() started has ended; at once otherwise.
    void waitForSprites() const;
    // The post routine that keeps the worker from outliving the application object.
    static void finishLoadingAtExit();
    ~EmojiManager();
    QVector<const EmojiEntry *> buildSection(int section) const;

    int m_smallSize = 0;
    int m_largeSize = 0;
    std::unique_ptr<EmojiInstance> m_smallInstance;
    std::unique_ptr<EmojiInstance> m_largeInstance;
    // The worker filling the two instances; they are touched only once it has finished.
    mutable QFuture<void> m_spritesLoading;
    bool m_spritesRequested = false;
    std::vector<EmojiEntry> m_entries;
    // Made pixmaps, by emoji index: for lines of smallSize, and by any other line height.
    std::map<int, QPixmap> m_smallPixmaps;
    std::map<int, std::map<int, QPixmap>> m_pixmapsByHeight;
    std::map<int, std::map<int, QPixmap>> m_scaledPixmaps;
    mutable QVector<const EmojiEntry *> m_sections[SectionCount];
    mutable bool m_sectionBuilt[SectionCount] = {};
};
