#pragma once

#include <QString>

#include <cstddef>

// One row of an enumeration's word table: the value and the fixed word that stands for it
// on the wire and in the databases. Tables are function-local statics of literal words,
// so copies of a word cost nothing and lookups never allocate.
struct WordEntry
{
    int value;
    QString word;
};

// The word of `value`, or `fallback` when the table has no such value.
template <std::size_t N>
QString wordOf(const WordEntry (&table)[N], int value, const QString &fallback = QString())
{
    for (const WordEntry &entry : table) {
        if (entry.value == value)
            return entry.word;
    }
    return fallback;
}

// The value whose word equals `word` exactly (with case, no trimming), or `fallback`.
template <std::size_t N>
int valueOf(const WordEntry (&table)[N], const QString &word, int fallback = 0)
{
    for (const WordEntry &entry : table) {
        if (entry.word == word)
            return entry.value;
    }
    return fallback;
}
