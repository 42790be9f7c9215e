/*
 * Passes both state calls to MultiState's helpers; the widget's property holds the value.
 */
#include "kit/MultiStateWidget.h"

MultiStateWidget::MultiStateWidget(QWidget *parent)
    : QWidget(parent)
{
}

void MultiStateWidget::setState(const QString &state)
{
    applyState(this, state);
}

QString MultiStateWidget::state() const
{
    return readState(this);
}
