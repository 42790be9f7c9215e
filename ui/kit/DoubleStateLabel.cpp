/*
 * Both overrides work on the label itself; setState(bool) also ends in the text version.
 */
#include "kit/DoubleStateLabel.h"

DoubleStateLabel::DoubleStateLabel(QWidget *parent)
    : QLabel(parent)
{
}

void DoubleStateLabel::setState(const QString &state)
{
    applyState(this, state);
}

QString DoubleStateLabel::state() const
{
    return readState(this);
}
