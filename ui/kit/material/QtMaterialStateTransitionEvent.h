#pragma once

#include <QEvent>

// The event that fires the kit's state transitions of one kind when posted to a state
// machine (QStateMachine::postEvent). The kinds belong to the machine that posts them.
class QtMaterialStateTransitionEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 1);

    explicit QtMaterialStateTransitionEvent(int kind)
        : QEvent(kType)
        , kind(kind)
    {
    }

    const int kind;
};
