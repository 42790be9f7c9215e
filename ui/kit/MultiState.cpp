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
    // A widget not polished yet matches the property when it first is: polishing it now
    // would match it against the style sheet twice (a chat page builds hundreds of these).
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString MultiState::readState(const QWidget *widget)
{
    return widget->property(kStateProperty).toString();
}
