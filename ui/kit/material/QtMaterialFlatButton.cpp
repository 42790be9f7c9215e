/*
 * Draws a Material-style push button and turns its events into ripples and animated state changes.
 * Settings live in the private object; the ones that shape the state machine's values are stored
 * first and followed by setupProperties(), while the others are simply read when next needed. On
 * each paint the button asks the state machine for the current overlay, halo and checked progress,
 * resolves its colours afresh, and draws background, halo and foreground in that order. A press
 * adds a ripple to a separate overlay, whose clip path has to follow the button's size and corner
 * radius. The private object's init() must run before any setter that uses the overlay or the
 * machine.
 */
#include "kit/material/QtMaterialFlatButton.h"

#include "kit/material/QtMaterialFlatButtonStateMachine.h"
#include "kit/material/QtMaterialFlatButton_p.h"
#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialRole.h"
#include "kit/material/QtMaterialStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

const char kOpaqueTextKey[] = "opqtxt";
const char kHoverKey[] = "hover";
const char kDisabledForegroundKey[] = "disabledFg";
const char kDisabledBackgroundKey[] = "disabledBg";
const char kFontFamily[] = "Roboto";

const int kGrayOverlayAlpha = 225;
// Pixels between icon and text, and also the left inset of left-aligned content.
const int kContentSpacing = 12;
// Opacity of the checked fill once its progress reaches 1, for an opaque and for a transparent
// background; paintBackground() scales it by the progress.
const double kOpaqueCheckedOpacity = 0.7;
const double kTransparentCheckedOpacity = 0.45;
const double kRippleWidthFactor = 0.8;
const double kRippleOpacity = 0.35;
// Durations are in milliseconds; the opacity animation lasts 450 ms longer than the radius
// animation.
const int kRippleRadiusDuration = 850;
const int kRippleOpacityDuration = 1300;

QColor themeColor(const QString &key)
{
    return QtMaterialStyle::instance().themeColor(key);
}

// The colour a progress p of the way from `from` to `to`, each channel truncated.
QColor blend(const QColor &from, const QColor &to, double p)
{
    // Truncation rounds down: halfway from 0 to 255 gives 127, not 128. Keep p within 0 to 1, as a
    // channel outside 0 to 255 makes the QColor invalid.
    const auto channel = [p](int a, int b) { return int(b * p + a * (1 - p)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}

} // namespace

QtMaterialFlatButtonPrivate::QtMaterialFlatButtonPrivate(QtMaterialFlatButton *q)
    : q_ptr(q)
{
}

QtMaterialFlatButtonPrivate::~QtMaterialFlatButtonPrivate() = default;

// Runs from the constructor body, once QPushButton is built and d_ptr is set, because it calls
// back into the button. The overlay has to exist before updateClipPath(), which writes to it, and
// the machine is given its properties before it starts.
void QtMaterialFlatButtonPrivate::init()
{
    Q_Q(QtMaterialFlatButton);
    rippleOverlay = new QtMaterialRippleOverlay(q);
    stateMachine = new QtMaterialFlatButtonStateMachine(q);
    // setStyle() does not take ownership, so the one shared style instance can serve many buttons.
    q->setStyle(&QtMaterialStyle::instance());
    q->setAttribute(Qt::WA_Hover);
    q->setMouseTracking(true);

    // The size is cut to whole points here, while setFontSize() keeps fractions.
    QFont font(QLatin1String(kFontFamily), int(fontSize), QFont::Medium, false);
    font.setCapitalization(QFont::AllUppercase);
    q->setFont(font);

    q->updateClipPath();
    rippleOverlay->setClipping(true);
    stateMachine->setupProperties();
    stateMachine->start();
}

// `this` is passed on before the QPushButton part is constructed. That works because the private
// constructor only stores the pointer; anything that uses the button belongs in init().
QtMaterialFlatButton::QtMaterialFlatButton(QWidget *parent, int preset)
    : QtMaterialFlatButton(*new QtMaterialFlatButtonPrivate(this), parent, preset)
{
}

QtMaterialFlatButton::QtMaterialFlatButton(const QString &text, QWidget *parent, int preset)
    : QtMaterialFlatButton(parent, preset)
{
    setText(text);
}

QtMaterialFlatButton::QtMaterialFlatButton(const QString &text, int role, QWidget *parent, int preset)
    : QtMaterialFlatButton(text, parent, preset)
{
    setRole(role);
}

// The constructor the others end up in, so init() runs once per button. The preset comes after
// init() because its setters need the state machine.
QtMaterialFlatButton::QtMaterialFlatButton(QtMaterialFlatButtonPrivate &d, QWidget *parent, int preset)
    : QPushButton(parent)
    , d_ptr(&d)
{
    d_ptr->init();
    applyPreset(preset);
}

QtMaterialFlatButton::~QtMaterialFlatButton() = default;

// Goes through the public setters, so a later call to one of them overrides what the preset chose.
// An unknown preset changes nothing and keeps the defaults.
void QtMaterialFlatButton::applyPreset(int preset)
{
    switch (preset) {
    case FlatPreset:
        setOverlayStyle(GrayOverlay);
        break;
    case CheckablePreset:
        setOverlayStyle(GrayOverlay);
        setCheckable(true);
        setHaloVisible(false);
        break;
    default:
        break;
    }
}

void QtMaterialFlatButton::setRole(int role)
{
    Q_D(QtMaterialFlatButton);
    d->role = role;
    d->stateMachine->setupProperties();
}

int QtMaterialFlatButton::role() const
{
    return d_func()->role;
}

void QtMaterialFlatButton::setOverlayStyle(int style)
{
    Q_D(QtMaterialFlatButton);
    d->overlayStyle = style;
    d->stateMachine->setupProperties();
}

int QtMaterialFlatButton::overlayStyle() const
{
    return d_func()->overlayStyle;
}

void QtMaterialFlatButton::setBackgroundMode(Qt::BGMode mode)
{
    Q_D(QtMaterialFlatButton);
    d->bgMode = mode;
    d->stateMachine->setupProperties();
}

Qt::BGMode QtMaterialFlatButton::backgroundMode() const
{
    return d_func()->bgMode;
}

void QtMaterialFlatButton::setBaseOpacity(double opacity)
{
    Q_D(QtMaterialFlatButton);
    d->baseOpacity = opacity;
    d->stateMachine->setupProperties();
}

double QtMaterialFlatButton::baseOpacity() const
{
    return d_func()->baseOpacity;
}

// Custom colours are kept while the theme is on, so passing false later brings back those set
// earlier.
void QtMaterialFlatButton::setUseThemeColors(bool value)
{
    Q_D(QtMaterialFlatButton);
    if (d->useThemeColors == value)
        return;
    d->useThemeColors = value;
    d->stateMachine->setupProperties();
}

bool QtMaterialFlatButton::useThemeColors() const
{
    return d_func()->useThemeColors;
}

// Setting one custom colour switches the theme off for all of them, yet the colours never set stay
// invalid and their getters still fall back to the theme. With only a red foreground set, for
// example, the background still comes from the role.
void QtMaterialFlatButton::setForegroundColor(const QColor &color)
{
    Q_D(QtMaterialFlatButton);
    d->foregroundColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialFlatButton::foregroundColor() const
{
    Q_D(const QtMaterialFlatButton);
    if (!d->useThemeColors && d->foregroundColor.isValid())
        return d->foregroundColor;
    // Opaque text sits on a background in the role's colour, so it takes a theme colour of its own
    // and the role has no say in it.
    if (d->bgMode == Qt::OpaqueMode)
        return themeColor(QLatin1String(kOpaqueTextKey));
    // The gray role lends its colour to the background only; text in that role uses the ordinary
    // text colour.
    const int role = d->role == QtMaterialRole::Gray ? QtMaterialRole::Text : d->role;
    return themeColor(QtMaterialRole::key(role));
}

void QtMaterialFlatButton::setBackgroundColor(const QColor &color)
{
    Q_D(QtMaterialFlatButton);
    d->backgroundColor = color;
    d->useThemeColors = false;
    update();
}

// Also matters in transparent mode, where no base is painted: a tinted overlay without a custom
// colour uses this one.
QColor QtMaterialFlatButton::backgroundColor() const
{
    Q_D(const QtMaterialFlatButton);
    if (!d->useThemeColors && d->backgroundColor.isValid())
        return d->backgroundColor;
    return themeColor(QtMaterialRole::key(d->role));
}

void QtMaterialFlatButton::setOverlayColor(const QColor &color)
{
    Q_D(QtMaterialFlatButton);
    d->overlayColor = color;
    d->useThemeColors = false;
    // The gray and the empty overlay styles would do for a theme colour, but a custom one is meant
    // to tint, so the style changes too and the state machine is set up again.
    setOverlayStyle(TintedOverlay);
    update();
}

QColor QtMaterialFlatButton::overlayColor() const
{
    Q_D(const QtMaterialFlatButton);
    if (!d->useThemeColors && d->overlayColor.isValid())
        return d->overlayColor;
    switch (d->overlayStyle) {
    case TintedOverlay:
        return backgroundColor();
    case GrayOverlay: {
        QColor color = themeColor(QLatin1String(kHoverKey));
        // This alpha multiplies with the painter's opacity: 225 of 255 is about 0.88, so an
        // overlay opacity of 0.5 shows the colour at about 0.44.
        color.setAlpha(kGrayOverlayAlpha);
        return color;
    }
    default:
        return Qt::transparent;
    }
}

void QtMaterialFlatButton::setDisabledForegroundColor(const QColor &color)
{
    Q_D(QtMaterialFlatButton);
    d->disabledForegroundColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialFlatButton::disabledForegroundColor() const
{
    Q_D(const QtMaterialFlatButton);
    if (!d->useThemeColors && d->disabledForegroundColor.isValid())
        return d->disabledForegroundColor;
    return themeColor(QLatin1String(kDisabledForegroundKey));
}

void QtMaterialFlatButton::setDisabledBackgroundColor(const QColor &color)
{
    Q_D(QtMaterialFlatButton);
    d->disabledBackgroundColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialFlatButton::disabledBackgroundColor() const
{
    Q_D(const QtMaterialFlatButton);
    if (!d->useThemeColors && d->disabledBackgroundColor.isValid())
        return d->disabledBackgroundColor;
    return themeColor(QLatin1String(kDisabledBackgroundKey));
}

void QtMaterialFlatButton::setHaloVisible(bool visible)
{
    d_func()->haloVisible = visible;
    update();
}

bool QtMaterialFlatButton::isHaloVisible() const
{
    return d_func()->haloVisible;
}

void QtMaterialFlatButton::setRippleStyle(int style)
{
    d_func()->rippleStyle = style;
}

int QtMaterialFlatButton::rippleStyle() const
{
    return d_func()->rippleStyle;
}

void QtMaterialFlatButton::setIconPlacement(int placement)
{
    d_func()->iconPlacement = placement;
    update();
}

int QtMaterialFlatButton::iconPlacement() const
{
    return d_func()->iconPlacement;
}

void QtMaterialFlatButton::setCornerRadius(double radius)
{
    d_func()->cornerRadius = radius;
    updateClipPath();
    update();
}

double QtMaterialFlatButton::cornerRadius() const
{
    return d_func()->cornerRadius;
}

void QtMaterialFlatButton::setTextAlignment(Qt::Alignment alignment)
{
    d_func()->textAlignment = alignment;
}

Qt::Alignment QtMaterialFlatButton::textAlignment() const
{
    return d_func()->textAlignment;
}

// Also turns the fixed radius on. setHasFixedRippleRadius(false) returns to the width-based radius
// but keeps this value for later.
void QtMaterialFlatButton::setFixedRippleRadius(double radius)
{
    Q_D(QtMaterialFlatButton);
    d->fixedRippleRadius = radius;
    d->useFixedRippleRadius = true;
}

void QtMaterialFlatButton::setHasFixedRippleRadius(bool value)
{
    d_func()->useFixedRippleRadius = value;
}

bool QtMaterialFlatButton::hasFixedRippleRadius() const
{
    return d_func()->useFixedRippleRadius;
}

void QtMaterialFlatButton::setFontSize(double size)
{
    Q_D(QtMaterialFlatButton);
    d->fontSize = size;
    QFont changed(font());
    changed.setPointSizeF(size);
    setFont(changed);
    update();
}

double QtMaterialFlatButton::fontSize() const
{
    return d_func()->fontSize;
}

void QtMaterialFlatButton::setCheckable(bool value)
{
    d_func()->stateMachine->updateCheckedStatus();
    QPushButton::setCheckable(value);
}

// Adds only the contents margins around text and icon. A 60 by 16 text with a 24 by 24 icon and no
// margins gives 60 + 24 + 12 = 96 by 24. ensurePolished() comes first so that the text is measured
// in the final font.
QSize QtMaterialFlatButton::sizeHint() const
{
    ensurePolished();
    QSize size = fontMetrics().size(Qt::TextSingleLine, text());
    if (!icon().isNull()) {
        size.rwidth() += iconSize().width() + kContentSpacing;
        size.setHeight(qMax(size.height(), iconSize().height()));
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void QtMaterialFlatButton::mousePressEvent(QMouseEvent *event)
{
    Q_D(QtMaterialFlatButton);
    if (d->rippleStyle != NoRipple) {
        const QPoint center = d->rippleStyle == CenteredRipple ? rect().center() : event->pos();
        auto *ripple = new QtMaterialRipple(center);
        // Without a fixed radius the ripple grows with the button: 100 pixels wide gives a radius
        // of 80.
        ripple->setRadiusEndValue(d->useFixedRippleRadius ? d->fixedRippleRadius : kRippleWidthFactor * width());
        ripple->setOpacityStartValue(kRippleOpacity);
        ripple->setColor(foregroundColor());
        ripple->radiusAnimation()->setDuration(kRippleRadiusDuration);
        ripple->opacityAnimation()->setDuration(kRippleOpacityDuration);
        d->rippleOverlay->addRipple(ripple);
    }
    QPushButton::mousePressEvent(event);
}

// The base handler performs the click and with it the toggle, so the machine is told afterwards;
// before it, the old checked state would still be in place.
void QtMaterialFlatButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPushButton::mouseReleaseEvent(event);
    d_func()->stateMachine->updateCheckedStatus();
}

void QtMaterialFlatButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    updateClipPath();
}

// Qt calls this from setChecked() when the state has already changed, so the machine sees the new
// value.
void QtMaterialFlatButton::checkStateSet()
{
    d_func()->stateMachine->updateCheckedStatus();
    QPushButton::checkStateSet();
}

void QtMaterialFlatButton::paintEvent(QPaintEvent *)
{
    Q_D(QtMaterialFlatButton);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (d->cornerRadius > 0) {
        QPainterPath path;
        path.addRoundedRect(rect(), d->cornerRadius, d->cornerRadius, Qt::AbsoluteSize);
        painter.setClipPath(path);
        painter.setClipping(true);
    }
    paintBackground(&painter);
    paintHalo(&painter);
    // Background and halo leave their own opacity on the painter, which would fade the text and
    // icon. The rounded clip is meant for those two layers only.
    painter.setOpacity(1);
    painter.setClipping(false);
    paintForeground(&painter);
}

void QtMaterialFlatButton::paintBackground(QPainter *painter)
{
    Q_D(QtMaterialFlatButton);
    const double overlayOpacity = d->stateMachine->overlayOpacity();
    const double progress = d->stateMachine->checkedOverlayProgress();
    const bool opaque = d->bgMode == Qt::OpaqueMode;
    painter->setPen(Qt::NoPen);
    if (opaque) {
        painter->setOpacity(1);
        painter->setBrush(isEnabled() ? backgroundColor() : disabledBackgroundColor());
        painter->drawRect(rect());
    }
    // A disabled button shows at most its opaque base; in transparent mode nothing is drawn behind
    // the text.
    if (!isEnabled())
        return;
    if (overlayOpacity > 0) {
        painter->setOpacity(overlayOpacity);
        painter->setBrush(overlayColor());
        painter->drawRect(rect());
    }
    if (isCheckable() && progress > 0) {
        // The fill grows down from the top edge as it gains strength. At progress 0.5 a 40 pixel
        // high opaque button gets its upper 20 pixels at opacity 0.35, a transparent one at 0.225.
        painter->setOpacity((opaque ? kOpaqueCheckedOpacity : kTransparentCheckedOpacity) * progress);
        painter->setBrush(foregroundColor());
        painter->drawRect(QRect(0, 0, width(), int(height() * progress)));
    }
}

void QtMaterialFlatButton::paintHalo(QPainter *painter)
{
    Q_D(QtMaterialFlatButton);
    const QtMaterialFlatButtonStateMachine *machine = d->stateMachine;
    if (!d->haloVisible || !isEnabled() || machine->haloOpacity() <= 0)
        return;
    // The halo is sized by the width alone and may reach past the button: a size of 0.6 at scale 1
    // on a width of 100 gives a radius of 60, more than the half width of 50.
    const double radius = width() * machine->haloSize() * machine->haloScaleFactor();
    painter->setOpacity(machine->haloOpacity());
    painter->setPen(Qt::NoPen);
    painter->setBrush(foregroundColor());
    painter->drawEllipse(QPointF(rect().center()), radius, radius);
}

void QtMaterialFlatButton::paintForeground(QPainter *painter)
{
    Q_D(QtMaterialFlatButton);
    QColor pen;
    if (!isEnabled()) {
        pen = disabledForegroundColor();
    } else {
        pen = foregroundColor();
        const double progress = d->stateMachine->checkedOverlayProgress();
        if (isCheckable() && progress > 0) {
            // The checked fill has the foreground colour, so text and icon must move away from it
            // or they would blend into it.
            const QColor target = d->bgMode == Qt::OpaqueMode ? backgroundColor() : QColor(Qt::white);
            // Near the end the target is taken as it is, since truncation could otherwise leave a
            // channel at 254 instead of 255.
            pen = qFuzzyCompare(progress, 1.0) ? target : blend(pen, target, progress);
        }
    }
    painter->setPen(pen);

    // Compares the whole value: AlignLeft combined with a vertical flag counts as centred, as does
    // every other alignment.
    const bool alignLeft = d->textAlignment == Qt::AlignLeft;
    if (icon().isNull()) {
        if (alignLeft)
            painter->drawText(QRect(kContentSpacing, 0, width() - kContentSpacing, height()),
                              Qt::AlignLeft | Qt::AlignVCenter, text());
        else
            painter->drawText(rect(), Qt::AlignCenter, text());
        return;
    }

    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    const QSize iconSize = this->iconSize();
    // Icon and text start at the same x, and the one on the right is then shifted past the other.
    // With width 200, text 60 and icon 24, start is (200 - 60 - 24 - 12) / 2 = 52; a left icon
    // covers 52 to 76 and the text begins at 88.
    const int start = alignLeft ? kContentSpacing
                                : (width() - textSize.width() - iconSize.width() - kContentSpacing) / 2;
    QRect textRect(start, (height() - textSize.height()) / 2, textSize.width(), textSize.height());
    QRect iconRect(start, (height() - iconSize.height()) / 2, iconSize.width(), iconSize.height());
    if (d->iconPlacement == RightIcon)
        iconRect.translate(textSize.width() + kContentSpacing, 0);
    else
        textRect.translate(iconSize.width() + kContentSpacing, 0);
    painter->drawText(textRect, Qt::AlignCenter, text());

    // Asks for the normal picture even when disabled or checked, because the pen colour already
    // expresses the state.
    QPixmap pixmap = icon().pixmap(iconSize, QIcon::Normal, QIcon::Off);
    {
        // SourceIn keeps the picture's alpha and replaces its colour, so only the icon's shape
        // matters. The block ends this painter before the pixmap is drawn.
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), pen);
    }
    // Drawing into a rectangle stretches a pixmap that came back smaller than requested.
    painter->drawPixmap(iconRect, pixmap);
}

// Must run again whenever the size or the corner radius changes, or ripples would be clipped to
// the old outline. A radius of 0 gives a plain rectangle.
void QtMaterialFlatButton::updateClipPath()
{
    Q_D(QtMaterialFlatButton);
    QPainterPath path;
    path.addRoundedRect(0, 0, width(), height(), d->cornerRadius, d->cornerRadius, Qt::AbsoluteSize);
    d->rippleOverlay->setClipPath(path);
}
