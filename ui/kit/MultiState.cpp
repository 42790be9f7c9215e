#include "kit/MultiState.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {
const char kStateProperty[] = "state";
}

void MultiState::applyState(QWidget *widget, const QString &state)
{
    widget->setProperty(kStateProperty, state);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString MultiState::readState(const QWidget *widget)
{
    return widget->property(kStateProperty).toString();
}
