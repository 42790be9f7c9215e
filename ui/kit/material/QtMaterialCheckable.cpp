/*
 * Builds a checkable button from two stacked picture widgets, a label it paints itself and a
 * ripple layer that lives in the button's parent. A state machine has four states, checked or
 * unchecked and enabled or disabled, which assign the pictures' opacities and colours. A mouse
 * press adds a ripple and flips the checked flag; the toggled signal then moves the machine to its
 * matching state. Colours come from the theme or from custom values through colorInEffect, and
 * both setupProperties and paintEvent pass them on to the pictures and the states. The constructor
 * runs init before anything else, because the other methods use the objects it creates.
 */
#include "kit/material/QtMaterialCheckable.h"

#include "kit/InterfaceResources.h"
#include "kit/material/QtMaterialCheckableIcon.h"
#include "kit/material/QtMaterialCheckable_p.h"
#include "kit/material/QtMaterialPresetStateMachine.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialStyle.h"
#include "platform/Logger.h"

#include <QEventTransition>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalTransition>
#include <QState>

namespace {

const char kCheckedImage[] = ":/Images/checkBox_checked.png";
const char kUncheckedImage[] = ":/Images/checkBox_uncheck.png";
const char kPrimaryKey[] = "primary";
const char kTextKey[] = "text";
const char kDisabledKey[] = "accent3";
const char kFontFamily[] = "Roboto";
const int kFontPointSize = 11;
const char kColor[] = "color";
const char kOpacity[] = "opacity";
const char kIconSize[] = "iconSize";
// The ripple layer reaches this share of the icon size beyond the button on every side.
const double kRippleMargin = 0.25;
const double kCheckedRippleOpacity = 1.0;

} // namespace

// Only stores the pointer: the button is still under construction here, so work that touches it
// waits for init.
QtMaterialCheckablePrivate::QtMaterialCheckablePrivate(QtMaterialCheckable *q)
    : q_ptr(q)
{
}

QtMaterialCheckablePrivate::~QtMaterialCheckablePrivate() = default;

void QtMaterialCheckablePrivate::init()
{
    Q_Q(QtMaterialCheckable);
    InterfaceResources::ensureLoaded();
    rippleOverlay = new QtMaterialRippleOverlay;
    checkedIcon = new QtMaterialCheckableIcon(QIcon(QLatin1String(kCheckedImage)), q);
    uncheckedIcon = new QtMaterialCheckableIcon(QIcon(QLatin1String(kUncheckedImage)), q);
    stateMachine = new QtMaterialPresetStateMachine(q);
    uncheckedState = new QState;
    checkedState = new QState;
    disabledUncheckedState = new QState;
    disabledCheckedState = new QState;
    // Each of the two is named after the state it leaves. The signal's bool is not examined: a
    // toggle moves the machine to the opposite state.
    uncheckedTransition = new QSignalTransition(q, &QAbstractButton::toggled);
    checkedTransition = new QSignalTransition(q, &QAbstractButton::toggled);

    // A layer made after its parent was shown stays hidden unless shown; without a parent
    // it waits for the button to be put into a widget.
    if (QWidget *parent = q->parentWidget()) {
        rippleOverlay->setParent(parent);
        rippleOverlay->show();
    }
    // Lets the button's eventFilter see the layer's resizes and put its geometry right.
    rippleOverlay->installEventFilter(q);

    // Without this QAbstractButton ignores setChecked and never emits toggled, which drives the
    // machine.
    q->setCheckable(true);
    // A widget does not take ownership of its style, so buttons can share the one instance.
    q->setStyle(&QtMaterialStyle::instance());
    q->setFont(QFont(QLatin1String(kFontFamily), kFontPointSize, QFont::Normal, false));

    stateMachine->addState(uncheckedState);
    stateMachine->addState(checkedState);
    stateMachine->addState(disabledUncheckedState);
    stateMachine->addState(disabledCheckedState);
    stateMachine->setInitialState(uncheckedState);

    uncheckedTransition->setTargetState(checkedState);
    uncheckedState->addTransition(uncheckedTransition);
    checkedTransition->setTargetState(uncheckedState);
    checkedState->addTransition(checkedTransition);
    // Enabling and disabling switch between the two states with the same checked flag, so the mark
    // survives both.
    const struct {
        QState *from;
        QState *to;
    } enabledChanges[] = {
        {uncheckedState, disabledUncheckedState},
        {disabledUncheckedState, uncheckedState},
        {checkedState, disabledCheckedState},
        {disabledCheckedState, checkedState},
    };
    for (const auto &change : enabledChanges) {
        auto *transition = new QEventTransition(q, QEvent::EnabledChange);
        transition->setTargetState(change.to);
        change.from->addTransition(transition);
    }
    // The mouse cannot toggle a disabled button, but setChecked from code can; these two
    // transitions keep the machine in step with it.
    auto *disabledCheck = new QSignalTransition(q, &QAbstractButton::toggled);
    disabledCheck->setTargetState(disabledCheckedState);
    disabledUncheckedState->addTransition(disabledCheck);
    auto *disabledUncheck = new QSignalTransition(q, &QAbstractButton::toggled);
    disabledUncheck->setTargetState(disabledUncheckedState);
    disabledCheckedState->addTransition(disabledUncheck);

    // Both pictures cover the same rectangle, so their opacities decide which one is seen.
    for (QState *state : {checkedState, disabledCheckedState}) {
        stateMachine->assignProperty(state, checkedIcon, kOpacity, 1.0);
        stateMachine->assignProperty(state, uncheckedIcon, kOpacity, 0.0);
    }
    for (QState *state : {uncheckedState, disabledUncheckedState}) {
        stateMachine->assignProperty(state, checkedIcon, kOpacity, 0.0);
        stateMachine->assignProperty(state, uncheckedIcon, kOpacity, 1.0);
    }
    assignStateColors();

    // Qt's state machine enters its first state only once the event loop runs. A setChecked(true)
    // right after construction comes too early for the transitions, so the start state is set to
    // match the button as well.
    QObject::connect(q, &QAbstractButton::toggled, q, [this] { followButtonState(); });
    stateMachine->start();
}

// Reads the colours in effect now, so it has to run again whenever one of them changes. In the
// checked state the unchecked picture takes the checked colour too, so both pictures share one
// colour while one fades into the other.
void QtMaterialCheckablePrivate::assignStateColors()
{
    Q_Q(QtMaterialCheckable);
    stateMachine->assignProperty(checkedState, checkedIcon, kColor, q->checkedColor());
    stateMachine->assignProperty(checkedState, uncheckedIcon, kColor, q->checkedColor());
    stateMachine->assignProperty(uncheckedState, uncheckedIcon, kColor, q->uncheckedColor());
    stateMachine->assignProperty(disabledUncheckedState, uncheckedIcon, kColor, q->disabledColor());
    stateMachine->assignProperty(disabledCheckedState, checkedIcon, kColor, q->disabledColor());
}

void QtMaterialCheckablePrivate::followButtonState()
{
    Q_Q(QtMaterialCheckable);
    if (q->isEnabled())
        stateMachine->setStartState(q->isChecked() ? checkedState : uncheckedState);
    else
        stateMachine->setStartState(q->isChecked() ? disabledCheckedState : disabledUncheckedState);
}

// In the parent's coordinates, as the layer is the button's sibling. Icon size 24 gives a margin
// of 6: a button at (10, 10) of 100 x 24 gets a layer at (4, 4) of 112 x 36.
QRect QtMaterialCheckablePrivate::rippleGeometry() const
{
    Q_Q(const QtMaterialCheckable);
    const int margin = int(iconSize * kRippleMargin);
    return q->geometry().adjusted(-margin, -margin, margin, margin);
}

// A custom colour counts only when theme colours are off and it is valid. A button with just a
// checked colour set therefore keeps the theme for its other colours.
QColor QtMaterialCheckablePrivate::colorInEffect(const QColor &custom, const char *key) const
{
    if (!useThemeColors && custom.isValid())
        return custom;
    return QtMaterialStyle::instance().themeColor(QLatin1String(key));
}

QtMaterialCheckable::QtMaterialCheckable(QWidget *parent)
    : QtMaterialCheckable(*new QtMaterialCheckablePrivate(this), parent)
{
}

// Lets a subclass supply its own private object, which must come from new because d_ptr takes it
// over. d_ptr has to be set before init, which calls back into the button's colour getters.
QtMaterialCheckable::QtMaterialCheckable(QtMaterialCheckablePrivate &d, QWidget *parent)
    : QAbstractButton(parent)
    , d_ptr(&d)
{
    d_ptr->init();
}

QtMaterialCheckable::~QtMaterialCheckable()
{
    // The ripple layer lives in the parent widget; it goes with the button rather than
    // pile up there (or, for a button never put into a widget, stay as a stray window).
    delete d_ptr->rippleOverlay;
}

void QtMaterialCheckable::setLabelPosition(int position)
{
    // 0 paints the label at the left edge, with the ripple centred near the right one; other
    // values put the label behind the icon's width.
    d_func()->labelPosition = position;
    update();
}

int QtMaterialCheckable::labelPosition() const
{
    return d_func()->labelPosition;
}

void QtMaterialCheckable::setIconSize(double size)
{
    Q_D(QtMaterialCheckable);
    d->checkedIcon->setIconSize(size);
    d->uncheckedIcon->setIconSize(size);
    // The states need the new size as well as the pictures, or entering one could bring back an
    // earlier size. Each state gets it only for the picture it shows.
    d->stateMachine->assignProperty(d->checkedState, d->checkedIcon, kIconSize, size);
    d->stateMachine->assignProperty(d->disabledCheckedState, d->checkedIcon, kIconSize, size);
    d->stateMachine->assignProperty(d->uncheckedState, d->uncheckedIcon, kIconSize, size);
    d->stateMachine->assignProperty(d->disabledUncheckedState, d->uncheckedIcon, kIconSize, size);
    d->iconSize = size;
}

double QtMaterialCheckable::iconSize() const
{
    return d_func()->iconSize;
}

void QtMaterialCheckable::setLabelSpacing(int spacing)
{
    d_func()->labelSpacing = spacing;
}

int QtMaterialCheckable::labelSpacing() const
{
    return d_func()->labelSpacing;
}

void QtMaterialCheckable::setUseThemeColors(bool value)
{
    Q_D(QtMaterialCheckable);
    if (d->useThemeColors == value)
        return;
    // The custom colours stay stored while the theme is in use, so switching back to false brings
    // them into effect again.
    d->useThemeColors = value;
    setupProperties();
}

bool QtMaterialCheckable::useThemeColors() const
{
    return d_func()->useThemeColors;
}

void QtMaterialCheckable::setCheckedColor(const QColor &color)
{
    // An invalid colour removes the custom one: colorInEffect then falls back to the theme's
    // colour for this role.
    d_func()->checkedColor = color;
    takeCustomColor();
}

QColor QtMaterialCheckable::checkedColor() const
{
    return d_func()->colorInEffect(d_func()->checkedColor, kPrimaryKey);
}

void QtMaterialCheckable::setUncheckedColor(const QColor &color)
{
    d_func()->uncheckedColor = color;
    takeCustomColor();
}

QColor QtMaterialCheckable::uncheckedColor() const
{
    return d_func()->colorInEffect(d_func()->uncheckedColor, kPrimaryKey);
}

void QtMaterialCheckable::setTextColor(const QColor &color)
{
    d_func()->textColor = color;
    takeCustomColor();
}

QColor QtMaterialCheckable::textColor() const
{
    return d_func()->colorInEffect(d_func()->textColor, kTextKey);
}

void QtMaterialCheckable::setDisabledColor(const QColor &color)
{
    d_func()->disabledColor = color;
    takeCustomColor();
}

QColor QtMaterialCheckable::disabledColor() const
{
    return d_func()->colorInEffect(d_func()->disabledColor, kDisabledKey);
}

void QtMaterialCheckable::takeCustomColor()
{
    // The flag covers all four colours, so setting one also revives others stored before theme
    // colours were turned on.
    d_func()->useThemeColors = false;
    setupProperties();
}

void QtMaterialCheckable::setCheckedIcon(const QIcon &icon)
{
    d_func()->checkedIcon->setIcon(icon);
    update();
}

QIcon QtMaterialCheckable::checkedIcon() const
{
    return d_func()->checkedIcon->icon();
}

void QtMaterialCheckable::setUncheckedIcon(const QIcon &icon)
{
    d_func()->uncheckedIcon->setIcon(icon);
    update();
}

QIcon QtMaterialCheckable::uncheckedIcon() const
{
    return d_func()->uncheckedIcon->icon();
}

QSize QtMaterialCheckable::sizeHint() const
{
    Q_D(const QtMaterialCheckable);
    const QSize label = fontMetrics().size(Qt::TextShowMnemonic, text());
    const double s = d->iconSize;
    if (label.height() > s)
        KLOG(Logger::Debug, QStringLiteral("FontSize more than IconSize"));
    // The height is the icon size even when the text is taller. A label 60 wide with icon size 24
    // and spacing 8 gives 60 + 24 + 6 + 8 = 98 by 24; without text the hint is the bare icon
    // square.
    if (text().isEmpty())
        return QSize(int(s), int(s));
    return QSize(int(label.width() + s + kRippleMargin * s + d->labelSpacing), int(s));
}

void QtMaterialCheckable::setupProperties()
{
    Q_D(QtMaterialCheckable);
    // The states' values act when a state is entered, so the picture on show gets its colour
    // directly below as well.
    d->assignStateColors();
    if (!isEnabled()) {
        d->checkedIcon->setColor(disabledColor());
        d->uncheckedIcon->setColor(disabledColor());
    } else if (isChecked()) {
        d->checkedIcon->setColor(checkedColor());
    } else {
        d->uncheckedIcon->setColor(uncheckedColor());
    }
    update();
}

bool QtMaterialCheckable::event(QEvent *event)
{
    Q_D(QtMaterialCheckable);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The pictures are children and use the button's own coordinates; the layer is a sibling
        // and has to follow moves too.
        d->checkedIcon->setGeometry(rect());
        d->uncheckedIcon->setGeometry(rect());
        if (d->rippleOverlay)
            d->rippleOverlay->setGeometry(d->rippleGeometry());
        break;
    case QEvent::ParentChange:
        if (QWidget *parent = parentWidget(); parent && d->rippleOverlay) {
            // The layer must share the button's parent for its geometry to fit. setParent hides a
            // widget, hence the show.
            d->rippleOverlay->setParent(parent);
            d->rippleOverlay->show();
        }
        break;
    case QEvent::EnabledChange:
        // The transitions react to this event only while the machine runs; this call keeps the
        // start state right before that.
        d->followButtonState();
        break;
    default:
        break;
    }
    // The base class still has to see every event, since it passes mouse, key and paint events on
    // to their handlers.
    return QAbstractButton::event(event);
}

bool QtMaterialCheckable::eventFilter(QObject *watched, QEvent *event)
{
    Q_D(QtMaterialCheckable);
    // The layer's own tracking would stretch it over the whole parent.
    if (watched == d->rippleOverlay && event->type() == QEvent::Resize)
        d->rippleOverlay->setGeometry(d->rippleGeometry());
    return QAbstractButton::eventFilter(watched, event);
}

// Toggles on the press, not on the release. The base handler is not called, so QAbstractButton
// never counts the button as down and the release does not toggle it a second time.
void QtMaterialCheckable::mousePressEvent(QMouseEvent *)
{
    Q_D(QtMaterialCheckable);
    if (!isEnabled())
        return;
    const double s = d->iconSize;
    // The icon's centre in the layer's coordinates, which start one margin outside the button.
    // Size 24 gives y = 12 + 6 = 18; with the icon on the right, x = width - 12 + 6 = width - 6.
    const int y = int(0.5 * s + kRippleMargin * s);
    const int x = d->labelPosition == 0 ? int(width() - (0.5 * s - kRippleMargin * s)) : y;
    if (d->rippleOverlay) {
        auto *ripple = new QtMaterialRipple(QPoint(x, y));
        // Half the icon plus the margin, 18 for size 24, so the ripple just reaches the layer's
        // edge.
        ripple->setRadiusEndValue(0.5 * s + kRippleMargin * s);
        // Read before setChecked below, so the ripple shows the colour of the state being left.
        ripple->setColor(isChecked() ? checkedColor() : uncheckedColor());
        if (isChecked())
            ripple->setOpacityStartValue(kCheckedRippleOpacity);
        d->rippleOverlay->addRipple(ripple);
    }
    setChecked(!isChecked());
    // Sent after the flip, so a receiver reads the new checked state.
    emit mousepressed();
}

// Paints only the label; the pictures and the ripple layer are widgets that paint themselves.
void QtMaterialCheckable::paintEvent(QPaintEvent *)
{
    Q_D(QtMaterialCheckable);
    QPainter painter(this);
    painter.setPen(isEnabled() ? textColor() : disabledColor());
    const double s = d->iconSize;
    const int textHeight = fontMetrics().size(Qt::TextShowMnemonic, text()).height();
    // Sets the baseline a quarter of the text height below the icon's middle, which roughly
    // centres the text: height 16 and icon size 24 give 4 + 12 = 16.
    const int baseline = int(textHeight / 4 + 0.5 * s);
    const int x = d->labelPosition == 0 ? 0 : int(d->labelSpacing + s);
    painter.drawText(x, baseline, text() + QLatin1Char(' '));

    // A theme change reaches the pictures at the next repaint.
    const auto take = [](QtMaterialCheckableIcon *icon, const QColor &color) {
        // Set only on a difference, so repaints with unchanged colours leave the pictures alone.
        if (icon->color() != color)
            icon->setColor(color);
    };
    // The machine's state, not the button's flags, picks the colours, so they agree with what that
    // state assigns.
    QState *state = d->stateMachine->currentState();
    if (state == d->checkedState) {
        take(d->checkedIcon, checkedColor());
        take(d->uncheckedIcon, checkedColor());
    } else if (state == d->uncheckedState) {
        take(d->uncheckedIcon, uncheckedColor());
    } else {
        take(d->checkedIcon, disabledColor());
        take(d->uncheckedIcon, disabledColor());
    }
    // Renews the states' values too, or the next state change would bring back the colours of the
    // previous theme.
    d->assignStateColors();
}
