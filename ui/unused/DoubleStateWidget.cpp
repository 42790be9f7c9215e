/*
 * Passes the widget itself to applyState() and readState() for setting and reading its state.
 */
#include "unused/DoubleStateWidget.h"

DoubleStateWidget::DoubleStateWidget(QWidget *parent)
    : QWidget(parent)
{
}

void DoubleStateWidget::setState(const QString &state)
{
    applyState(this, state);
}

QString DoubleStateWidget::state() const
{
    return readState(this);
}
