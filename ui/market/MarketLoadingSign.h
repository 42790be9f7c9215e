#pragma once

#include <QColor>

class QWidget;
class WaitingSpinnerWidget;

// The busy sign every market widget shows while a picture or an answer is on its way: the
// kit's spinner with the market's one look. GUI thread.
namespace MarketLoadingSign {

// A stopped (hidden) sign, child of parent, which never disables the parent; it centres
// itself on the parent only when asked, otherwise the owner places it.
WaitingSpinnerWidget *create(QWidget *parent, bool centreOnParent = false);
// The theme's "primary_color"; owners set it again when the theme changes.
QColor color();
// Puts the sign in the middle of its parent (integer halves).
void centre(WaitingSpinnerWidget *sign);

} // namespace MarketLoadingSign
