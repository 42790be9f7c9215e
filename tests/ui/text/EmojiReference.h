#pragma once

#include <QChar>
#include <QHash>
#include <QString>
#include <QVector>

class EmojiManager;

// A slow, independent emoji matcher for tests: it tries every key of the table and every
// alias that starts with the unit at begin, each by the matching rule spelled out directly,
// and keeps the longest. Aliases come from their own lists here, not from the build's table.
class EmojiReference
{
public:
    explicit EmojiReference(const EmojiManager &manager);

    // Same contract as EmojiMatcher::match: the entry index or -1, *length set on a match.
    int match(const QChar *begin, const QChar *end, int *length) const;

    struct Key {
        QString units;      // without U+FE0F
        int index;
        bool needsSelector; // counts only when U+FE0F follows
    };
    const QVector<Key> &aliases() const { return m_aliases; }

    // The key of a text: its units without U+FE0F.
    static QString keyOf(const QString &text);
    // Text from code points written in hex, e.g. "1F471 200D 2640 FE0F".
    static QString fromHex(const QString &codePoints);

private:
    void addAliases(const EmojiManager &manager);

    QHash<ushort, QVector<Key>> m_keysByFirstUnit;
    QVector<Key> m_aliases;
};
