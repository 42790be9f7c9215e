#pragma once

#include <QEvent>
#include <QStateMachine>

class QAbstractTransition;
class QEventTransition;
class QPropertyAnimation;
class QState;
class QWidget;

// Fades an overlay opacity between 0 (normal) and a maximum (hovered) on events of the
// widget it serves, which reads `overlayOpacity` in its own paint code and is repainted on
// every change. A child of that widget, running from start() to its destruction; GUI thread.
class QtMaterialHoverStateMachine : public QStateMachine
{
    Q_OBJECT
    Q_PROPERTY(double overlayOpacity READ overlayOpacity WRITE setOverlayOpacity)
public:
    // The built-in transitions of a trigger mode.
    enum TriggerMode { EnterLeave = 0, ShowHide = 1, NoTrigger = 2 };

    // triggerMode: EnterLeave or ShowHide, any other value none; duration: the length of
    // every fade in milliseconds.
    QtMaterialHoverStateMachine(QWidget *parent, int triggerMode, int duration);

    // A transition to hovered (enter) or back to normal (leave) on events of type received
    // by watched, fading over the duration; deleteTransition takes it out again.
    QEventTransition *addEnterTransition(QWidget *watched, QEvent::Type type);
    QEventTransition *addLeaveTransition(QWidget *watched, QEvent::Type type);
    // Takes a transition of this machine out of it and deletes it.
    void deleteTransition(QAbstractTransition *transition);

    // Normal assigns 0, hovered the maximum; then the widget repaints.
    void setupProperties();
    void setMaxOverlayOpacity(double opacity);
    double maxOverlayOpacity() const { return m_maxOverlayOpacity; }
    void setOverlayOpacity(double opacity);
    double overlayOpacity() const { return m_overlayOpacity; }
    int duration() const { return m_duration; }

private:
    QEventTransition *addTransition(QWidget *watched, QEvent::Type type, QState *from, QState *to);

    QWidget *const m_widget;
    QState *const m_hoveredState;
    QState *const m_normalState;
    double m_overlayOpacity = 0;
    double m_maxOverlayOpacity = 0.2;
    const int m_duration;
};
