#pragma once

class QMenu;
class QPoint;
class QWidget;

// Opens a row's context menu under the row (over it when the screen has no room below),
// at the click's distance along the row: the row's own texts, a member's last seen say,
// stay readable while the menu is open. GUI thread.
void popUpClearOfRow(QMenu *menu, QWidget *row, const QPoint &clickInRow);
