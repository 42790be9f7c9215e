#include "text/EmojiEntry.h"

namespace {
const QChar kVariationSelector(0xFE0F);
}

EmojiEntry::EmojiEntry(const QString &text, const EmojiEntry *baseEntry, int index, bool postfix,
                       bool hasVariants)
    : m_text(text), m_baseEntry(baseEntry), m_index(index), m_postfix(postfix),
      m_hasVariants(hasVariants)
{
}

QString EmojiEntry::textWithPostfix() const
{
    return m_postfix ? m_text + kVariationSelector : m_text;
}

// A family's members sit next to each other in the table, base first, so member n is n
// entries after the base.
const EmojiEntry *EmojiEntry::variant(int n) const
{
    if (n < 0 || n > variantsCount())
        return this;
    return base() + n;
}

int EmojiEntry::variantNumber(const EmojiEntry *other) const
{
    return other->index() - base()->index();
}
