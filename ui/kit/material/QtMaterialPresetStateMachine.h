#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStateMachine>
#include <QVariant>

class QState;

// A state machine of top-level states whose property assignments show before it runs. Qt
// enters the initial state only once the event loop turns, and a widget's constructor must
// not turn it, so the widget picks the state to start in (`setStartState`) whenever its own
// state changes before then, and that state's assignments are written at once. A child of
// the widget it serves; GUI thread.
class QtMaterialPresetStateMachine : public QStateMachine
{
    Q_OBJECT
public:
    explicit QtMaterialPresetStateMachine(QObject *parent);

    // QState::assignProperty, remembered; written at once when the machine has not run yet
    // and state is the one it starts in.
    void assignProperty(QState *state, QObject *object, const char *name, const QVariant &value);
    // Before the machine runs: it will start in state, whose assignments are written now.
    // Once it runs, its transitions alone move it.
    void setStartState(QState *state);
    // The state the widget shows: the active one, or the start state until the machine runs.
    QState *currentState() const;

private:
    struct Assignment {
        QPointer<QObject> object;
        QByteArray name;
        QVariant value;
    };

    void write(const Assignment &assignment) const;

    QHash<QState *, QList<Assignment>> m_assignments;
};
