/*
 * Matches emoji by brute force with keys that the constructor copies out of the manager's table.
 * Each key is an entry's text without U+FE0F, filed under its first UTF-16 unit; aliases for
 * people and flags are worked out from the same table and filed after the entries. A match tries
 * the keys filed under the first unit of the range and keeps the longest. The manager's table must
 * be filled before construction, as later changes to it are not seen.
 */
#include "EmojiReference.h"

#include "text/EmojiManager.h"

#include <QStringList>

namespace {

constexpr ushort kVariationSelector = 0xFE0F;
constexpr uint kFirstSkinTone = 0x1F3FB;

// Gender-neutral people bases that stand for the man form, and those that stand for the
// woman form.
const uint kManFormBases[] = {
    0x26F9, 0x1F3C3, 0x1F3C4, 0x1F3CA, 0x1F3CB, 0x1F3CC, 0x1F46E, 0x1F471, 0x1F473,
    0x1F477, 0x1F482, 0x1F575, 0x1F647, 0x1F6A3, 0x1F6B4, 0x1F6B5, 0x1F6B6, 0x1F926,
    0x1F938, 0x1F939, 0x1F93D, 0x1F9D6, 0x1F9DC, 0x1F9DD, 0x1F9DE, 0x1F9DF};
const uint kWomanFormBases[] = {
    0x1F46F, 0x1F481, 0x1F486, 0x1F487, 0x1F645, 0x1F646, 0x1F64B, 0x1F64D, 0x1F64E,
    0x1F937, 0x1F93C, 0x1F93E, 0x1F9B8, 0x1F9B9, 0x1F9D7, 0x1F9D8, 0x1F9D9, 0x1F9DA,
    0x1F9DB};
const char *const kFlagAliases[][2] = {
    {"1F1E6 1F1E8", "1F1F8 1F1ED"}, {"1F1E7 1F1FB", "1F1F3 1F1F4"}, {"1F1E8 1F1F5", "1F1EB 1F1F7"}};
const char *const kKeysNeedingSelector[] = {"A9", "AE", "2122"};

QString codePoint(uint value)
{
    return QString::fromUcs4(&value, 1);
}

} // namespace

EmojiReference::EmojiReference(const EmojiManager &manager)
{
    QVector<QString> needingSelector;
    for (const char *hex : kKeysNeedingSelector)
        needingSelector.append(fromHex(QString::fromLatin1(hex)));
    for (int index = 0; index < manager.count(); ++index) {
        const QString key = keyOf(manager.byIndex(index)->text());
        m_keysByFirstUnit[key.at(0).unicode()].append(
            {key, index, needingSelector.contains(key)});
    }
    // Aliases are filed behind the entries' own keys, and match() replaces its best key only with
    // a longer one, so at equal length an entry wins over an alias.
    addAliases(manager);
    for (const Key &alias : qAsConst(m_aliases))
        m_keysByFirstUnit[alias.units.at(0).unicode()].append(alias);
}

void EmojiReference::addAliases(const EmojiManager &manager)
{
    QHash<QString, int> indexByKey;
    for (int index = 0; index < manager.count(); ++index)
        indexByKey.insert(keyOf(manager.byIndex(index)->text()), index);
    auto addPeople = [&](uint base, uint sign) {
        // The joined form is looked up without its U+FE0F because the map holds stripped keys:
        // base 1F471 with sign 2642 finds the entry 1F471 200D 2642 FE0F. A base whose joined form
        // is not in the table gets no alias.
        const QString target = codePoint(base) + QChar(0x200D) + QChar(ushort(sign));
        const int index = indexByKey.value(target, -1);
        if (index < 0)
            return;
        m_aliases.append({codePoint(base), index, false});
        if (manager.byIndex(index)->hasSkinTones()) {
            // Relies on the five variants standing right after their base in tone order: with the
            // man form at 400, the alias 1F471 1F3FC (tone 1) points to 402.
            for (int tone = 0; tone < 5; ++tone)
                m_aliases.append({codePoint(base) + codePoint(kFirstSkinTone + tone),
                                  index + 1 + tone, false});
        }
    };
    for (uint base : kManFormBases)
        addPeople(base, 0x2642);
    for (uint base : kWomanFormBases)
        addPeople(base, 0x2640);
    for (const auto &flag : kFlagAliases) {
        m_aliases.append({fromHex(QString::fromLatin1(flag[0])),
                          indexByKey.value(fromHex(QString::fromLatin1(flag[1])), -1), false});
    }
}

int EmojiReference::match(const QChar *begin, const QChar *end, int *length) const
{
    if (begin >= end)
        return -1;
    const Key *best = nullptr;
    const QChar *bestEnd = nullptr;
    for (const Key &key : m_keysByFirstUnit.value(begin->unicode())) {
        // Walk the key: after each consumed unit one U+FE0F is passed over when another
        // unit follows it.
        const QChar *at = begin;
        bool whole = true;
        for (int i = 0; i < key.units.size(); ++i) {
            if (i > 0 && at + 1 < end && at->unicode() == kVariationSelector)
                ++at;
            if (at >= end || *at != key.units.at(i)) {
                whole = false;
                break;
            }
            ++at;
        }
        if (whole && (!best || key.units.size() > best->units.size())) {
            best = &key;
            bestEnd = at;
        }
    }
    if (!best)
        return -1;
    const bool selectorFollows = bestEnd < end && bestEnd->unicode() == kVariationSelector;
    // The keys that need a selector are one unit long, so no shorter key is left to fall back on
    // when it is missing.
    if (best->needsSelector && !selectorFollows)
        return -1;
    // The length counts units of the text, not of the key: 23 FE0F 20E3 FE0F matches the two-unit
    // key 23 20E3 and covers 4.
    if (length)
        *length = int(bestEnd - begin) + (selectorFollows ? 1 : 0);
    return best->index;
}

QString EmojiReference::keyOf(const QString &text)
{
    QString key = text;
    key.remove(QChar(kVariationSelector));
    return key;
}

QString EmojiReference::fromHex(const QString &codePoints)
{
    QString text;
    for (const QString &part : codePoints.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        text += codePoint(part.toUInt(nullptr, 16));
    return text;
}
