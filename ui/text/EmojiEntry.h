#pragma once

#include <QString>

// One emoji of the built-in table: its text, its skin-tone family and its index (its identity
// in links, picker lists and sprite slots). Owned by EmojiManager's table, which never moves
// once filled, so pointers to entries stay valid until the process ends. GUI thread.
class EmojiEntry
{
public:
    static constexpr int SkinToneCount = 5;
    static constexpr int SheetColumns = 32;
    static constexpr int SheetRows = 16;
    static constexpr int SpritesPerSheet = SheetColumns * SheetRows;

    EmojiEntry(const QString &text, const EmojiEntry *baseEntry, int index, bool postfix,
               bool hasVariants);

    // The text as stored; a postfix emoji without the U+FE0F it is inserted with.
    const QString &text() const { return m_text; }
    // The text a picker inserts and a widget writes back for an emoji image.
    QString textWithPostfix() const;
    bool hasPostfix() const { return m_postfix; }
    int index() const { return m_index; }

    // The family's base for a skin-tone variant, the entry itself otherwise.
    const EmojiEntry *base() const { return m_baseEntry ? m_baseEntry : this; }
    const QString &baseText() const { return base()->text(); }
    bool hasSkinTones() const { return m_hasVariants || m_baseEntry; }
    int variantsCount() const { return hasSkinTones() ? SkinToneCount : 0; }
    // Member n of the family (0 the base, 1 to 5 the tones U+1F3FB to U+1F3FF); the entry
    // itself when n is out of range.
    const EmojiEntry *variant(int n) const;
    int variantNumber(const EmojiEntry *other) const;

    // The sprite's place, from the index alone: its sheet, then its row and column there;
    // the same in the sprite sheets and in the cache pages of either size.
    int sheet() const { return m_index / SpritesPerSheet; }
    int row() const { return m_index % SpritesPerSheet / SheetColumns; }
    int column() const { return m_index % SheetColumns; }

private:
    QString m_text;
    const EmojiEntry *m_baseEntry;
    int m_index;
    bool m_postfix;
    bool m_hasVariants;
};
