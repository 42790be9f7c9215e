#pragma once

#include <QStringList>

// The fixed table of the countries the sign-in offers, each with its dial code ("+" and one
// to four digits), in the order the country chooser lists them; "Iran" first. Built into the
// program: nothing extends or reorders it. Stateless; any thread.
namespace CountryTable {

// The number of rows.
constexpr int kRowCount = 229;

// The names, in row order, as stored (English, untranslated).
QStringList names();
// The dial codes; entry i belongs to names()[i].
QStringList codes();
// The first row whose dial code equals `code` as a whole text; -1 when none does.
int rowOfCode(const QString &code);

} // namespace CountryTable
