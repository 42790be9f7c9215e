/*
 * Measures the menu by its size hint before it is shown, then opens it from the row's bottom edge
 * or ending at its top edge.
 */
#include "kit/RowMenu.h"

#include <QMenu>
#include <QScreen>
#include <QWidget>

void popUpClearOfRow(QMenu *menu, QWidget *row, const QPoint &clickInRow)
{
    const QSize size = menu->sizeHint();
    QPoint at = row->mapToGlobal(QPoint(clickInRow.x(), row->height()));
    const QScreen *screen = row->screen();
    if (screen && at.y() + size.height() > screen->availableGeometry().bottom())
        at = row->mapToGlobal(QPoint(clickInRow.x(), 0)) - QPoint(0, size.height());
    menu->popup(at);
}
