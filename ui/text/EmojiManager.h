#pragma once

#include "text/EmojiEntry.h"

#include <QString>
#include <QVector>

#include <vector>

// The process-wide emoji service: the table of every emoji the client knows, lookups in
// text, the "emoji://e." links that name entries, and the picker's section lists. Created on
// first use, never destroyed; GUI thread. init() fills the table once at start-up.
class EmojiManager
{
public:
    // Picker sections; Recent is kept by the picker itself and has no list here.
    enum Section { Recent = 0, People, Nature, Food, Activities, Travel, Objects, Symbols,
                   SectionCount };

    static EmojiManager *instance();

    // Fills the entry table from the built-in arrays; called once, before any lookup.
    void init();

    int count() const { return int(m_entries.size()); }
    // Null when index, taken as unsigned, is not below count().
    const EmojiEntry *byIndex(int index) const;

    // The emoji that starts at begin, by the longest match over the table's keys; null when
    // none starts there. On a match *length (when non-null) gets the units it covers; on no
    // match *length is left alone.
    const EmojiEntry *find(const QChar *begin, const QChar *end, int *length = nullptr) const;
    const EmojiEntry *find(const QString &text, int *length = nullptr) const;

    // "emoji://e." followed by the entry's index; fromUrl gives the entry back, or null.
    static QString toUrl(const EmojiEntry *entry);
    const EmojiEntry *fromUrl(const QString &url) const;

    // The entries of one picker section in picker order; empty for Recent and for numbers
    // outside the sections. Built on the first request and kept.
    QVector<const EmojiEntry *> categories(int section) const;

    int smallSize() const { return m_smallSize; }
    int largeSize() const { return m_largeSize; }
    // The picker's button size: largeSize, or 0 while it is negative.
    int getLargeSize() const { return m_largeSize < 0 ? 0 : m_largeSize; }

private:
    EmojiManager() = default;
    QVector<const EmojiEntry *> buildSection(int section) const;

    int m_smallSize = 0;
    int m_largeSize = 0;
    std::vector<EmojiEntry> m_entries;
    mutable QVector<const EmojiEntry *> m_sections[SectionCount];
    mutable bool m_sectionBuilt[SectionCount] = {};
};
