/*
 * Builds a two-state machine, normal and hovered, in which entering a state assigns overlayOpacity
 * and one shared fade animates it there, each written value asking the widget to repaint. The
 * constructor adds the transitions of the trigger mode, and more can be added or removed later.
 * The states assign nothing until setupProperties or setMaxOverlayOpacity has run, so one of them
 * belongs before start().
 */
#include "kit/material/QtMaterialHoverStateMachine.h"

#include <QEventTransition>
#include <QPropertyAnimation>
#include <QState>
#include <QWidget>

namespace {

const char kOverlayOpacity[] = "overlayOpacity";

} // namespace

QtMaterialHoverStateMachine::QtMaterialHoverStateMachine(QWidget *parent, int triggerMode, int duration)
    : QStateMachine(parent)
    , m_widget(parent)
    , m_hoveredState(new QState)
    , m_normalState(new QState)
    , m_duration(duration)
{
    // One fade serves every transition, so a transition can be taken out and deleted at any
    // time without leaving the machine holding an animation that went with it.
    auto *fade = new QPropertyAnimation(this, kOverlayOpacity, this);
    fade->setDuration(duration);
    // A default animation joins any transition that changes its property and takes its end value
    // from the target state.
    addDefaultAnimation(fade);
    addState(m_hoveredState);
    addState(m_normalState);
    setInitialState(m_normalState);
    switch (triggerMode) {
    case EnterLeave:
        addEnterTransition(parent, QEvent::Enter);
        addLeaveTransition(parent, QEvent::Leave);
        break;
    case ShowHide:
        addEnterTransition(parent, QEvent::Show);
        addLeaveTransition(parent, QEvent::Hide);
        break;
    default:
        break;
    }
}

QEventTransition *QtMaterialHoverStateMachine::addEnterTransition(QWidget *watched, QEvent::Type type)
{
    return addTransition(watched, type, m_normalState, m_hoveredState);
}

QEventTransition *QtMaterialHoverStateMachine::addLeaveTransition(QWidget *watched, QEvent::Type type)
{
    return addTransition(watched, type, m_hoveredState, m_normalState);
}

QEventTransition *QtMaterialHoverStateMachine::addTransition(QWidget *watched, QEvent::Type type, QState *from,
                                                             QState *to)
{
    auto *transition = new QEventTransition(watched, type);
    transition->setTargetState(to);
    from->addTransition(transition);
    return transition;
}

void QtMaterialHoverStateMachine::deleteTransition(QAbstractTransition *transition)
{
    // machine() is null for a transition already taken out of its state, so that one is left alone
    // too.
    if (!transition || transition->machine() != this)
        return;
    // Removal hands ownership back to the caller, hence the delete.
    transition->sourceState()->removeTransition(transition);
    delete transition;
}

void QtMaterialHoverStateMachine::setupProperties()
{
    // Repeated calls replace the earlier values. While hovered, a new maximum shows on the next
    // entry, not at once.
    m_normalState->assignProperty(this, kOverlayOpacity, 0.0);
    m_hoveredState->assignProperty(this, kOverlayOpacity, m_maxOverlayOpacity);
    m_widget->update();
}

void QtMaterialHoverStateMachine::setMaxOverlayOpacity(double opacity)
{
    m_maxOverlayOpacity = opacity;
    setupProperties();
}

void QtMaterialHoverStateMachine::setOverlayOpacity(double opacity)
{
    m_overlayOpacity = opacity;
    m_widget->update();
}
