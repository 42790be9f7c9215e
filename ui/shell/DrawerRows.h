#pragma once

#include <QList>

class MenuItem;
class NightModeWidget;
class SlidingMenu;

// The main window's drawer rows: the seven menu rows and the night-mode switch, each
// scale(35) high, in their order. The main window connects what they report.
namespace DrawerRows {

struct Row {
    const char *textKey;
    const char *iconPath;
    const char *id;
};

// The rows' text keys are translated in this context.
extern const char kContext[];
extern const Row kRows[];
extern const int kRowCount;

struct Added {
    QList<MenuItem *> rows;
    NightModeWidget *nightMode = nullptr;
};

// Adds every row, then the night-mode switch, to the drawer.
Added addTo(SlidingMenu *menu);

} // namespace DrawerRows
