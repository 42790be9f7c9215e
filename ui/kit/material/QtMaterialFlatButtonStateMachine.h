#pragma once

#include <QStateMachine>

class QAbstractTransition;
class QSequentialAnimationGroup;
class QState;
class QtMaterialFlatButton;

// Animates the flat button's hover and press overlay, focus halo and checked fill: the
// button's events (enter, leave, focus) and posted checked and unchecked events move it
// between states that assign the animated values, each write repainting the button. A
// child of the button, running from construction; GUI thread.
class QtMaterialFlatButtonStateMachine : public QStateMachine
{
    Q_OBJECT
    Q_PROPERTY(double overlayOpacity WRITE setOverlayOpacity READ overlayOpacity)
    Q_PROPERTY(double checkedOverlayProgress WRITE setCheckedOverlayProgress READ checkedOverlayProgress)
    Q_PROPERTY(double haloOpacity WRITE setHaloOpacity READ haloOpacity)
    Q_PROPERTY(double haloSize WRITE setHaloSize READ haloSize)
    Q_PROPERTY(double haloScaleFactor WRITE setHaloScaleFactor READ haloScaleFactor)
public:
    // The kinds of QtMaterialStateTransitionEvent this machine posts to itself.
    enum TransitionKind { PressKind = 5, CheckedKind = 6, UncheckedKind = 7 };

    explicit QtMaterialFlatButtonStateMachine(QtMaterialFlatButton *parent);

    // Assigns the states' values from the button's base opacity, then repaints.
    void setupProperties();
    // Posts a checked or unchecked event when the button's checked state changed.
    void updateCheckedStatus();
    // Starts the halo's endless pulse.
    void startAnimations();

    void setOverlayOpacity(double opacity);
    double overlayOpacity() const { return m_overlayOpacity; }
    void setCheckedOverlayProgress(double progress);
    double checkedOverlayProgress() const { return m_checkedOverlayProgress; }
    void setHaloOpacity(double opacity);
    double haloOpacity() const { return m_haloOpacity; }
    void setHaloSize(double size);
    double haloSize() const { return m_haloSize; }
    void setHaloScaleFactor(double factor);
    double haloScaleFactor() const { return m_haloScaleFactor; }

signals:
    void buttonPressed();
    void buttonChecked();
    void buttonUnchecked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addEventTransition(QEvent::Type type, QState *from, QState *to);
    void addTransitionAnimations(QAbstractTransition *transition);
    // Every animated value repaints the button when written.
    void store(double &field, double value);

    QtMaterialFlatButton *const m_button;
    QState *const m_topLevelState;
    QState *const m_configState;
    QState *const m_checkableState;
    QState *const m_checkedState;
    QState *const m_uncheckedState;
    QState *const m_neutralState;
    QState *const m_neutralFocusedState;
    QState *const m_hoveredState;
    QState *const m_hoveredFocusedState;
    QState *const m_pressedState;
    QSequentialAnimationGroup *const m_haloAnimation;
    double m_overlayOpacity = 0;
    double m_checkedOverlayProgress;
    double m_haloOpacity = 0;
    double m_haloSize = 0.8;
    double m_haloScaleFactor = 1;
    bool m_wasChecked = false;
};
