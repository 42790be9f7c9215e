#pragma once

#include "kit/material/QtMaterialColor.h"

#include <QColor>
#include <QVector>

// The colours of the QtMaterialColor entries, built once. Read-only after that; GUI thread.
namespace QtMaterialPalette {

const QVector<QColor> &colors();
// The entry's colour; an index outside the palette gives an invalid colour.
QColor color(QtMaterialColor entry);

} // namespace QtMaterialPalette
