#include "kit/material/QtMaterialScrollBarStateMachine.h"

#include "kit/material/QtMaterialScrollBar.h"

#include <QEventTransition>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>

QtMaterialScrollBarStateMachine::QtMaterialScrollBarStateMachine(QtMaterialScrollBar *parent)
    : QStateMachine(parent)
    , m_scrollBar(parent)
    , m_activeState(new QState)
    , m_idleState(new QState)
    , m_hoverState(new QState)
{
    m_hideTimer.setSingleShot(true);
    addState(m_activeState);
    addState(m_idleState);
    addState(m_hoverState);
    setInitialState(m_idleState);

    auto addEventTransition = [](QObject *object, QEvent::Type type, QState *from, QState *to) {
        auto *transition = new QEventTransition(object, type);
        transition->setTargetState(to);
        from->addTransition(transition);
    };
    addEventTransition(m_scrollBar, QEvent::Enter, m_idleState, m_hoverState);
    addEventTransition(m_scrollBar, QEvent::Enter, m_activeState, m_hoverState);
    addEventTransition(m_scrollBar, QEvent::Leave, m_hoverState, m_idleState);

    m_activeState->assignProperty(this, "opacity", 1.0);
    m_hoverState->assignProperty(this, "opacity", 1.0);
    m_idleState->assignProperty(this, "opacity", 0.0);

    m_activeState->addTransition(&m_hideTimer, &QTimer::timeout, m_idleState);

    auto *animation = new QPropertyAnimation(this, "opacity", this);
    animation->setDuration(kFadeMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    addDefaultAnimation(animation);
}

QtMaterialScrollBarStateMachine::~QtMaterialScrollBarStateMachine() = default;

void QtMaterialScrollBarStateMachine::setOpacity(double opacity)
{
    m_opacity = opacity;
    if (opacity == 1.0)
        m_hideTimer.start(kShowMs);
    else
        m_hideTimer.stop();
    m_scrollBar->update();
}

void QtMaterialScrollBarStateMachine::addWatchedWidget(QWidget *widget)
{
    for (QEvent::Type type : {QEvent::Wheel, QEvent::Show, QEvent::Resize}) {
        auto *transition = new QEventTransition(widget, type);
        transition->setTargetState(m_activeState);
        m_idleState->addTransition(transition);
    }
}
