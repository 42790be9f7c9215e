/*
 * Drives the flat button's overlay, halo and checked fill through two regions active side by side,
 * one for hover, focus and press and one for checked. Button events and self-posted events trigger
 * transitions, the state entered assigns target values, and animations move this object's
 * properties there. The constructor builds states, transitions and halo sizes; opacities and
 * checked targets come from setupProperties and count only for states entered after it.
 */
#include "kit/material/QtMaterialFlatButtonStateMachine.h"

#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialStateTransition.h"
#include "kit/material/QtMaterialStateTransitionEvent.h"

#include <QEventTransition>
#include <QFocusEvent>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QState>

#include <utility>

namespace {

// Looked up by name at run time, so they must match the Q_PROPERTY names exactly; a mismatch still
// compiles but leaves the value unanimated.
const char kOverlayOpacity[] = "overlayOpacity";
const char kCheckedOverlayProgress[] = "checkedOverlayProgress";
const char kHaloOpacity[] = "haloOpacity";
const char kHaloSize[] = "haloSize";
const char kHaloScaleFactor[] = "haloScaleFactor";

const int kCheckedDuration = 200;
const int kOverlayDuration = 150;
const int kHaloOpacityDuration = 170;
const int kHaloSizeDuration = 350;
const int kHaloPulseDuration = 840;
const double kHaloPulseLow = 0.56;
const double kHaloPulseHigh = 0.63;

} // namespace

// A button already checked starts with a full fill and in the checked state, so nothing fades in
// at start.
QtMaterialFlatButtonStateMachine::QtMaterialFlatButtonStateMachine(QtMaterialFlatButton *parent)
    : QStateMachine(parent)
    , m_button(parent)
    , m_topLevelState(new QState(QState::ParallelStates))
    , m_configState(new QState(m_topLevelState))
    , m_checkableState(new QState(m_topLevelState))
    , m_checkedState(new QState(m_checkableState))
    , m_uncheckedState(new QState(m_checkableState))
    , m_neutralState(new QState(m_configState))
    , m_neutralFocusedState(new QState(m_configState))
    , m_hoveredState(new QState(m_configState))
    , m_hoveredFocusedState(new QState(m_configState))
    , m_pressedState(new QState(m_configState))
    , m_haloAnimation(new QSequentialAnimationGroup(this))
    , m_checkedOverlayProgress(parent->isChecked() ? 1 : 0)
{
    addState(m_topLevelState);
    setInitialState(m_topLevelState);
    m_configState->setInitialState(m_neutralState);
    m_checkableState->setInitialState(parent->isChecked() ? m_checkedState : m_uncheckedState);

    m_button->installEventFilter(this);

    const struct {
        int kind;
        QState *from;
        QState *to;
    } checkTransitions[] = {
        {CheckedKind, m_uncheckedState, m_checkedState},
        {UncheckedKind, m_checkedState, m_uncheckedState},
    };
    for (const auto &entry : checkTransitions) {
        auto *transition = new QtMaterialStateTransition(entry.kind);
        transition->setTargetState(entry.to);
        // Without start and end values the fade runs from the current progress to what the target
        // state assigns, so unchecking at 0.4 continues down from 0.4.
        auto *progress = new QPropertyAnimation(this, kCheckedOverlayProgress, transition);
        progress->setDuration(kCheckedDuration);
        transition->addAnimation(progress);
        entry.from->addTransition(transition);
    }

    // Each row is event, source, target. Pressed has no row for a mouse release: it lasts until
    // the pointer leaves or focus goes. An event without a row for the current state changes
    // nothing.
    const struct {
        QEvent::Type type;
        QState *from;
        QState *to;
    } eventTransitions[] = {
        {QEvent::FocusIn, m_neutralState, m_neutralFocusedState},
        {QEvent::FocusOut, m_neutralFocusedState, m_neutralState},
        {QEvent::Enter, m_neutralState, m_hoveredState},
        {QEvent::Leave, m_hoveredState, m_neutralState},
        {QEvent::Enter, m_neutralFocusedState, m_hoveredFocusedState},
        {QEvent::Leave, m_hoveredFocusedState, m_neutralFocusedState},
        {QEvent::FocusIn, m_hoveredState, m_hoveredFocusedState},
        {QEvent::FocusOut, m_hoveredFocusedState, m_hoveredState},
        {QEvent::Leave, m_pressedState, m_neutralFocusedState},
        {QEvent::FocusOut, m_pressedState, m_hoveredState},
    };
    for (const auto &entry : eventTransitions)
        addEventTransition(entry.type, entry.from, entry.to);

    // Pressed is entered from hovered alone, and with no animations added here its values apply at
    // once: the halo jumps to size 4 while its opacity is 0.
    auto *press = new QtMaterialStateTransition(PressKind);
    press->setTargetState(m_pressedState);
    m_hoveredState->addTransition(press);

    // When the pointer leaves a pressed button, the halo shrinks from 4 to 0.7 while it fades in.
    const struct {
        QState *state;
        double haloSize;
    } haloSizes[] = {
        {m_neutralState, 0},      {m_neutralFocusedState, 0.7}, {m_hoveredState, 0},
        {m_hoveredFocusedState, 0.7}, {m_pressedState, 4},
    };
    for (const auto &entry : haloSizes)
        entry.state->assignProperty(this, kHaloSize, entry.haloSize);

    // The pulses meet at both ends, 0.56 to 0.63 and back in 840 ms each, so the endless 1680 ms
    // loop has no jump.
    for (const auto &range : {std::make_pair(kHaloPulseLow, kHaloPulseHigh), std::make_pair(kHaloPulseHigh, kHaloPulseLow)}) {
        auto *pulse = new QPropertyAnimation(this, kHaloScaleFactor, this);
        pulse->setStartValue(range.first);
        pulse->setEndValue(range.second);
        pulse->setEasingCurve(QEasingCurve::InOutSine);
        pulse->setDuration(kHaloPulseDuration);
        m_haloAnimation->addAnimation(pulse);
    }
    m_haloAnimation->setLoopCount(-1);
}

void QtMaterialFlatButtonStateMachine::addEventTransition(QEvent::Type type, QState *from, QState *to)
{
    auto *transition = new QEventTransition(m_button, type);
    transition->setTargetState(to);
    addTransitionAnimations(transition);
    from->addTransition(transition);
}

// One set fits any target, as the end values come from the state entered: from neutral to hovered
// with the default base the overlay goes from 0 to 0.13 in 150 ms and the halo opacity stays 0.
void QtMaterialFlatButtonStateMachine::addTransitionAnimations(QAbstractTransition *transition)
{
    auto *overlay = new QPropertyAnimation(this, kOverlayOpacity, transition);
    overlay->setDuration(kOverlayDuration);
    transition->addAnimation(overlay);

    auto *haloOpacity = new QPropertyAnimation(this, kHaloOpacity, transition);
    haloOpacity->setDuration(kHaloOpacityDuration);
    transition->addAnimation(haloOpacity);

    auto *haloSize = new QPropertyAnimation(this, kHaloSize, transition);
    haloSize->setDuration(kHaloSizeDuration);
    haloSize->setEasingCurve(QEasingCurve::OutCubic);
    transition->addAnimation(haloSize);
}

// Can run again after the base opacity changes, since assigning a property anew replaces the
// state's earlier value; a state already active uses the new one on its next entry.
void QtMaterialFlatButtonStateMachine::setupProperties()
{
    const double base = m_button->baseOpacity();
    const struct {
        QState *state;
        double overlayOpacity;
        double haloOpacity;
    } values[] = {
        {m_neutralState, 0, 0},        {m_neutralFocusedState, 0, base}, {m_hoveredState, base, 0},
        {m_hoveredFocusedState, base, base}, {m_pressedState, base, 0},
    };
    for (const auto &entry : values) {
        entry.state->assignProperty(this, kOverlayOpacity, entry.overlayOpacity);
        entry.state->assignProperty(this, kHaloOpacity, entry.haloOpacity);
    }
    m_checkedState->assignProperty(this, kCheckedOverlayProgress, 1.0);
    m_uncheckedState->assignProperty(this, kCheckedOverlayProgress, 0.0);
    m_button->update();
}

void QtMaterialFlatButtonStateMachine::updateCheckedStatus()
{
    const bool checked = m_button->isChecked();
    if (checked == m_wasChecked)
        return;
    m_wasChecked = checked;
    // The machine takes ownership of the event and handles it later from the event loop.
    postEvent(new QtMaterialStateTransitionEvent(checked ? CheckedKind : UncheckedKind));
}

void QtMaterialFlatButtonStateMachine::startAnimations()
{
    m_haloAnimation->start();
}

// The base filter feeds the event transitions, so returning true keeps a click's FocusIn from them
// and from the button; the posted press acts instead, and is ignored in states without a press
// transition.
bool QtMaterialFlatButtonStateMachine::eventFilter(QObject *watched, QEvent *event)
{
    // Focus given by a click leads to pressed; only keyboard focus shows the halo.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
        postEvent(new QtMaterialStateTransitionEvent(PressKind));
        return true;
    }
    return QStateMachine::eventFilter(watched, event);
}

void QtMaterialFlatButtonStateMachine::setOverlayOpacity(double opacity)
{
    store(m_overlayOpacity, opacity);
}

void QtMaterialFlatButtonStateMachine::setCheckedOverlayProgress(double progress)
{
    store(m_checkedOverlayProgress, progress);
}

void QtMaterialFlatButtonStateMachine::setHaloOpacity(double opacity)
{
    store(m_haloOpacity, opacity);
}

void QtMaterialFlatButtonStateMachine::setHaloSize(double size)
{
    store(m_haloSize, size);
}

void QtMaterialFlatButtonStateMachine::setHaloScaleFactor(double factor)
{
    store(m_haloScaleFactor, factor);
}

void QtMaterialFlatButtonStateMachine::store(double &field, double value)
{
    // update() only schedules a repaint, so several values written in one tick share one paint.
    field = value;
    m_button->update();
}
