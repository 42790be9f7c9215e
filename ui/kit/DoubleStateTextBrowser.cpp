/*
 * Routes state changes and queries through applyState() and readState(), so no member here can go
 * stale.
 */
#include "kit/DoubleStateTextBrowser.h"

DoubleStateTextBrowser::DoubleStateTextBrowser(QWidget *parent)
    : FlatTextArea(parent, true)
{
}

void DoubleStateTextBrowser::setState(const QString &state)
{
    applyState(this, state);
}

QString DoubleStateTextBrowser::state() const
{
    return readState(this);
}
