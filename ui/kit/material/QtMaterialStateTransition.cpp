#include "kit/material/QtMaterialStateTransition.h"

#include "kit/material/QtMaterialStateTransitionEvent.h"

QtMaterialStateTransition::QtMaterialStateTransition(int kind)
    : m_kind(kind)
{
}

bool QtMaterialStateTransition::eventTest(QEvent *event)
{
    return event->type() == QtMaterialStateTransitionEvent::kType
        && static_cast<QtMaterialStateTransitionEvent *>(event)->kind == m_kind;
}
