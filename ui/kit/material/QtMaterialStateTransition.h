#pragma once

#include <QAbstractTransition>

// A state-machine transition that fires on a posted QtMaterialStateTransitionEvent of its
// own kind and on nothing else. Owned by its source state; GUI thread.
class QtMaterialStateTransition : public QAbstractTransition
{
    Q_OBJECT
public:
    explicit QtMaterialStateTransition(int kind);

    int kind() const { return m_kind; }

protected:
    bool eventTest(QEvent *event) override;
    void onTransition(QEvent *) override {}

private:
    const int m_kind;
};
