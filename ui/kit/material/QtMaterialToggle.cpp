#include "kit/material/QtMaterialToggle.h"

#include "kit/material/QtMaterialPresetStateMachine.h"
#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialToggleRippleOverlay.h"
#include "kit/material/QtMaterialToggleThumb.h"
#include "kit/material/QtMaterialToggleTrack.h"
#include "kit/material/QtMaterialToggle_p.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>

namespace {

const char kDisabledKey[] = "disabled";
const char kPrimaryKey[] = "primary";
const char kShift[] = "shift";
const char kTrackColor[] = "trackColor";
const char kThumbColor[] = "thumbColor";
const int kLighter = 110;
const int kSlideDuration = 200;
const int kColorDuration = 150;
const double kHintShare = 0.8;

QColor colorInEffect(bool useThemeColors, const QColor &custom, const QColor &fallback)
{
    return !useThemeColors && custom.isValid() ? custom : fallback;
}

} // namespace

QtMaterialTogglePrivate::QtMaterialTogglePrivate(QtMaterialToggle *q)
    : q_ptr(q)
{
}

void QtMaterialTogglePrivate::init()
{
    Q_Q(QtMaterialToggle);
    track = new QtMaterialToggleTrack(q);
    thumb = new QtMaterialToggleThumb(q);
    rippleOverlay = new QtMaterialToggleRippleOverlay(thumb, track, q, q->parentWidget());
    // A layer made after its parent was shown stays hidden unless shown.
    if (q->parentWidget())
        rippleOverlay->show();
    stateMachine = new QtMaterialPresetStateMachine(q);
    offState = new QState;
    onState = new QState;

    q->setCheckable(true);
    q->setChecked(false);
    q->setSizePolicy(QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum));

    stateMachine->addState(offState);
    stateMachine->addState(onState);
    stateMachine->setInitialState(offState);
    stateMachine->assignProperty(offState, thumb, kShift, 0.0);
    stateMachine->assignProperty(onState, thumb, kShift, 1.0);

    for (auto [from, to] : {std::pair(offState, onState), std::pair(onState, offState)}) {
        auto *transition = new QSignalTransition(q, &QAbstractButton::toggled);
        transition->setTargetState(to);
        from->addTransition(transition);
        const struct {
            QObject *target;
            const char *property;
            int duration;
            QEasingCurve::Type curve;
        } animations[] = {
            {thumb, kShift, kSlideDuration, QEasingCurve::OutQuad},
            {track, kTrackColor, kColorDuration, QEasingCurve::Linear},
            {thumb, kThumbColor, kColorDuration, QEasingCurve::Linear},
        };
        for (const auto &entry : animations) {
            auto *animation = new QPropertyAnimation(entry.target, entry.property, q);
            animation->setDuration(entry.duration);
            animation->setEasingCurve(entry.curve);
            transition->addAnimation(animation);
        }
    }

    QObject::connect(q, &QAbstractButton::toggled, q,
                     [this](bool checked) { stateMachine->setStartState(checked ? onState : offState); });
    setupProperties();
    stateMachine->start();
}

void QtMaterialTogglePrivate::setCustomColor(QColor &member, const QColor &color)
{
    member = color;
    useThemeColors = false;
    setupProperties();
}

void QtMaterialTogglePrivate::setupProperties()
{
    Q_Q(QtMaterialToggle);
    if (q->isEnabled()) {
        const double shift = thumb->shift();
        if (qFuzzyCompare(shift, 1.0)) {
            thumb->setThumbColor(q->activeColor());
            track->setTrackColor(q->activeColor().lighter(kLighter));
        } else if (qFuzzyCompare(shift + 1, 1.0)) {
            thumb->setThumbColor(q->inactiveColor());
            track->setTrackColor(q->trackColor());
        }
    }
    assignStateColors();
    q->update();
}

void QtMaterialTogglePrivate::assignStateColors()
{
    Q_Q(QtMaterialToggle);
    stateMachine->assignProperty(offState, track, kTrackColor, q->trackColor().lighter(kLighter));
    stateMachine->assignProperty(onState, track, kTrackColor, q->activeColor().lighter(kLighter));
    stateMachine->assignProperty(offState, thumb, kThumbColor, q->inactiveColor());
    stateMachine->assignProperty(onState, thumb, kThumbColor, q->activeColor());
}

QtMaterialToggle::QtMaterialToggle(QWidget *parent)
    : QAbstractButton(parent)
    , d_ptr(new QtMaterialTogglePrivate(this))
{
    d_ptr->init();
}

QtMaterialToggle::~QtMaterialToggle()
{
    // The ripple layer lives in the parent widget; it goes with the toggle.
    delete d_ptr->rippleOverlay;
}

void QtMaterialToggle::setToggleSize(const QSize &size)
{
    d_func()->toggleSize = size;
    setFixedSize(size);
    update();
}

QSize QtMaterialToggle::toggleSize() const
{
    return d_func()->toggleSize;
}

void QtMaterialToggle::setUseThemeColors(bool value)
{
    Q_D(QtMaterialToggle);
    d->useThemeColors = value;
    d->setupProperties();
}

bool QtMaterialToggle::useThemeColors() const
{
    return d_func()->useThemeColors;
}

void QtMaterialToggle::setDisabledColor(const QColor &color)
{
    Q_D(QtMaterialToggle);
    d->setCustomColor(d->disabledColor, color);
}

QColor QtMaterialToggle::disabledColor() const
{
    Q_D(const QtMaterialToggle);
    return colorInEffect(d->useThemeColors, d->disabledColor,
                         QtMaterialStyle::instance().themeColor(QLatin1String(kDisabledKey)));
}

void QtMaterialToggle::setActiveColor(const QColor &color)
{
    Q_D(QtMaterialToggle);
    d->setCustomColor(d->activeColor, color);
}

QColor QtMaterialToggle::activeColor() const
{
    Q_D(const QtMaterialToggle);
    return colorInEffect(d->useThemeColors, d->activeColor,
                         QtMaterialStyle::instance().themeColor(QLatin1String(kPrimaryKey)));
}

void QtMaterialToggle::setInactiveColor(const QColor &color)
{
    Q_D(QtMaterialToggle);
    d->setCustomColor(d->inactiveColor, color);
}

QColor QtMaterialToggle::inactiveColor() const
{
    Q_D(const QtMaterialToggle);
    return colorInEffect(d->useThemeColors, d->inactiveColor, QColor(Qt::darkGray));
}

void QtMaterialToggle::setTrackColor(const QColor &color)
{
    Q_D(QtMaterialToggle);
    d->setCustomColor(d->trackColor, color);
}

QColor QtMaterialToggle::trackColor() const
{
    Q_D(const QtMaterialToggle);
    return colorInEffect(d->useThemeColors, d->trackColor, QColor(Qt::darkGray));
}

void QtMaterialToggle::setOrientation(Qt::Orientation orientation)
{
    Q_D(QtMaterialToggle);
    if (d->orientation == orientation)
        return;
    d->orientation = orientation;
    updateGeometry();
}

Qt::Orientation QtMaterialToggle::orientation() const
{
    return d_func()->orientation;
}

QSize QtMaterialToggle::sizeHint() const
{
    const QSize size = d_func()->toggleSize;
    return QSize(int(kHintShare * size.width()), int(kHintShare * size.height()));
}

bool QtMaterialToggle::event(QEvent *event)
{
    Q_D(QtMaterialToggle);
    if (event->type() == QEvent::ParentChange && parentWidget() && d->rippleOverlay) {
        d->rippleOverlay->setParent(parentWidget());
        d->rippleOverlay->show();
    }
    return QAbstractButton::event(event);
}

void QtMaterialToggle::paintEvent(QPaintEvent *)
{
    // Nothing of its own to draw; a theme change reaches thumb and track here.
    Q_D(QtMaterialToggle);
    const bool on = d->stateMachine->currentState() == d->onState;
    const QColor trackColor = (on ? activeColor() : this->trackColor()).lighter(kLighter);
    const QColor thumbColor = on ? activeColor() : inactiveColor();
    if (d->track->trackColor() != trackColor)
        d->track->setTrackColor(trackColor);
    if (d->thumb->thumbColor() != thumbColor)
        d->thumb->setThumbColor(thumbColor);
    d->assignStateColors();
}
