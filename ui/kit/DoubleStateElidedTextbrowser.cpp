/*
 * Hands both state overrides to applyState() and readState() with the label itself, keeping no
 * copy here.
 */
#include "kit/DoubleStateElidedTextbrowser.h"

DoubleStateElidedTextbrowser::DoubleStateElidedTextbrowser(QWidget *parent)
    : ElidedLabel(parent)
{
}

void DoubleStateElidedTextbrowser::setState(const QString &state)
{
    applyState(this, state);
}

QString DoubleStateElidedTextbrowser::state() const
{
    return readState(this);
}
