/*
 * Keeps a second copy of the property assignments given to QState, which Qt applies only on
 * entering a state. Until the machine runs, the start state's copies are written straight to their
 * objects.
 */
#include "kit/material/QtMaterialPresetStateMachine.h"

#include <QState>

#include <algorithm>

QtMaterialPresetStateMachine::QtMaterialPresetStateMachine(QObject *parent)
    : QStateMachine(parent)
{
}

void QtMaterialPresetStateMachine::assignProperty(QState *state, QObject *object, const char *name,
                                                  const QVariant &value)
{
    state->assignProperty(object, name, value);
    QList<Assignment> &list = m_assignments[state];
    const Assignment assignment{object, QByteArray(name), value};
    // There is one entry per object and property, so assigning a colour twice leaves only the
    // newer value to be written.
    auto it = std::find_if(list.begin(), list.end(), [&](const Assignment &known) {
        return known.object == object && known.name == assignment.name;
    });
    if (it != list.end())
        *it = assignment;
    else
        list.append(assignment);
    if (!isRunning() && initialState() == state)
        write(assignment);
}

void QtMaterialPresetStateMachine::setStartState(QState *state)
{
    if (isRunning())
        return;
    setInitialState(state);
    for (const Assignment &assignment : m_assignments.value(state))
        write(assignment);
}

QState *QtMaterialPresetStateMachine::currentState() const
{
    if (!isRunning())
        return qobject_cast<QState *>(initialState());
    const QSet<QAbstractState *> active = configuration();
    // Top-level states exclude one another, so the first active one is the answer.
    return active.isEmpty() ? nullptr : qobject_cast<QState *>(*active.cbegin());
}

void QtMaterialPresetStateMachine::write(const Assignment &assignment) const
{
    // The QPointer turns null when its object is deleted, and the assignment is then skipped.
    if (assignment.object)
        assignment.object->setProperty(assignment.name.constData(), assignment.value);
}
