/*
 * Paints a picture file in one flat colour, over an optional hover overlay and an optional
 * translucent disc. Setters store values in the private object, and paintEvent turns them into
 * colours, taking the picture from scaledImage's cache and tinting a copy. Ripples are drawn by a
 * separate layer that is the button's sibling, twice its size and centred on it; event and
 * eventFilter keep it in place, and a press starts the ripple. The overlay's opacity comes from a
 * state machine made when setOverlayStyle first needs it.
 */
#include "kit/material/QtMaterialIconButton.h"

#include "kit/material/QtMaterialIconButtonStateMachine.h"
#include "kit/material/QtMaterialIconButton_p.h"
#include "kit/material/QtMaterialRippleOverlay.h"
#include "kit/material/QtMaterialRole.h"
#include "kit/material/QtMaterialStyle.h"

#include <QCache>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

const char kWarningKey[] = "Warning";
const char kHoverKey[] = "hover";
const char kDisabledKey[] = "disabled";
const char kOpaqueIconKey[] = "opqicon";
const double kTintedOverlayFactor = 3;
const double kBackgroundOpacity = 0.3;
// The decoded icons kept, in bytes.
const int kScaledCacheBytes = 4 * 1024 * 1024;

// The picture at path scaled to size times ratio (each side rounded), carrying the ratio;
// null when the path names no readable picture. Decoded and scaled once per path, size and
// ratio (the pictures do not change under their path while the program runs): buttons
// repaint with every hover, ripple and neighbour's change, and a decode each time costs
// more than the rest of the paint.
QImage scaledImage(const QString &path, const QSize &size, qreal ratio)
{
    if (path.isEmpty())
        return QImage();
    // Widgets paint on the GUI thread only.
    static QCache<QString, QImage> scaled(kScaledCacheBytes);
    // The ratio is part of the key, so a 24x24 icon gets separate entries on screens of ratio 1.5
    // and 2.
    const QString key = QStringLiteral("%1|%2x%3@%4").arg(path).arg(size.width()).arg(size.height()).arg(ratio);
    if (const QImage *cached = scaled.object(key))
        return *cached;
    const QImage source(path);
    // A failed read is not cached, so the next call tries the file again.
    if (source.isNull())
        return QImage();
    // 24 logical units at ratio 1.5 become 36 pixels. The sides scale independently, so a picture
    // of other proportions is stretched to fit.
    const QSize pixels(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QImage image = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The cache owns the new copy and counts its bytes, 36 x 36 x 4 = 5184 for that icon. It may
    // drop the copy at once if it is too large, which is why the local image is returned.
    scaled.insert(key, new QImage(image), qMax(1, int(image.sizeInBytes())));
    return image;
}

} // namespace

QtMaterialIconButtonPrivate::QtMaterialIconButtonPrivate(QtMaterialIconButton *q)
    : q_ptr(q)
    , backgroundOpacity(kBackgroundOpacity)
{
}

QtMaterialIconButtonPrivate::~QtMaterialIconButtonPrivate() = default;

// Separate from the constructor because the private object is made before the button's base class
// exists, when parentWidget() could not yet be called.
void QtMaterialIconButtonPrivate::init()
{
    Q_Q(QtMaterialIconButton);
    rippleOverlay = new QtMaterialRippleOverlay(q->parentWidget());
    // A child made after its parent was shown stays hidden unless shown; without a parent
    // the layer waits for the button to be put into a widget.
    if (q->parentWidget())
        rippleOverlay->show();
    rippleOverlay->installEventFilter(q);
    q->setStyle(&QtMaterialStyle::instance());
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    q->setSizePolicy(policy);
    q->setAttribute(Qt::WA_Hover);
}

void QtMaterialIconButtonPrivate::ensureStateMachine()
{
    Q_Q(QtMaterialIconButton);
    // Made with the first hover overlay: most icon buttons (a bubble's state mark, counters)
    // never show one, and a machine with its states and animations is no small object.
    if (stateMachine)
        return;
    stateMachine = new QtMaterialIconButtonStateMachine(q);
    stateMachine->setupProperties();
    stateMachine->start();
}

void QtMaterialIconButtonPrivate::updateRippleGeometry()
{
    Q_Q(QtMaterialIconButton);
    if (!rippleOverlay)
        return;
    // Both rectangles are in the parent's coordinates. A 40x40 button at (10, 20) has its centre
    // at (30, 40), so the layer goes to (-10, 0) with size 80x80.
    const QRect button = q->geometry();
    const int width = button.width();
    const int height = button.height();
    const QPoint center(button.x() + width / 2, button.y() + height / 2);
    rippleOverlay->setGeometry(center.x() - width, center.y() - height, 2 * width, 2 * height);
}

QColor QtMaterialIconButtonPrivate::themeColor(const QString &key) const
{
    return QtMaterialStyle::instance().themeColor(key);
}

QtMaterialIconButton::QtMaterialIconButton(const QString &iconPath, QWidget *parent)
    : QtMaterialIconButton(*new QtMaterialIconButtonPrivate(this), parent)
{
    setIconPath(iconPath);
}

QtMaterialIconButton::QtMaterialIconButton(QtMaterialIconButtonPrivate &d, QWidget *parent)
    : QAbstractButton(parent)
    , d_ptr(&d)
{
    d_ptr->init();
}

QtMaterialIconButton::~QtMaterialIconButton()
{
    // The ripple layer lives in the parent widget; it goes with the button rather than
    // stay there unused (or, for a button never put into a widget, as a stray window).
    delete d_ptr->rippleOverlay;
}

void QtMaterialIconButton::setIconPath(const QString &path)
{
    Q_D(QtMaterialIconButton);
    d->iconPath = path;
    // Set again, the file is read again.
    update();
}

QString QtMaterialIconButton::iconPath() const
{
    return d_func()->iconPath;
}

void QtMaterialIconButton::setIconSize(const QSize &size)
{
    QAbstractButton::setIconSize(size);
    update();
}

void QtMaterialIconButton::setRole(int role)
{
    d_func()->role = role;
    update();
}

int QtMaterialIconButton::role() const
{
    return d_func()->role;
}

void QtMaterialIconButton::setColor(const QColor &color)
{
    Q_D(QtMaterialIconButton);
    d->color = color;
    // Any custom colour turns the theme off for all three colours, but a colour left invalid still
    // falls back in its getter.
    d->useThemeColors = false;
    update();
}

QColor QtMaterialIconButton::color() const
{
    Q_D(const QtMaterialIconButton);
    if (!d->useThemeColors && d->color.isValid())
        return d->color;
    // Warning colours just the tinted overlay in paintEvent; the icon itself takes the text
    // colour.
    const int role = d->role == QtMaterialRole::Warning ? QtMaterialRole::Text : d->role;
    return d->themeColor(QtMaterialRole::key(role));
}

void QtMaterialIconButton::setDisabledColor(const QColor &color)
{
    Q_D(QtMaterialIconButton);
    d->disabledColor = color;
    d->useThemeColors = false;
    update();
}

QColor QtMaterialIconButton::disabledColor() const
{
    Q_D(const QtMaterialIconButton);
    if (!d->useThemeColors && d->disabledColor.isValid())
        return d->disabledColor;
    return d->themeColor(QLatin1String(kDisabledKey));
}

void QtMaterialIconButton::setBackgroundColor(const QColor &color)
{
    Q_D(QtMaterialIconButton);
    d->backgroundColor = color;
    d->useThemeColors = false;
    // A background colour is painted only in opaque mode, so setting one switches to it.
    d->bgMode = Qt::OpaqueMode;
}

void QtMaterialIconButton::setBackgroundOpacity(double opacity)
{
    Q_D(QtMaterialIconButton);
    d->backgroundOpacity = opacity;
    update();
}

QColor QtMaterialIconButton::backgroundColor() const
{
    Q_D(const QtMaterialIconButton);
    if (!d->useThemeColors && d->backgroundColor.isValid())
        return d->backgroundColor;
    return color();
}

void QtMaterialIconButton::setUseThemeColors(bool value)
{
    Q_D(QtMaterialIconButton);
    if (d->useThemeColors == value)
        return;
    // The custom colours are kept, so turning the theme off again brings them back.
    d->useThemeColors = value;
    update();
}

bool QtMaterialIconButton::useThemeColors() const
{
    return d_func()->useThemeColors;
}

void QtMaterialIconButton::setOverlayStyle(int style)
{
    Q_D(QtMaterialIconButton);
    // Made before the style is stored, so that the next paint has an opacity to read; going back
    // to 0 keeps the machine for later.
    if (style != 0)
        d->ensureStateMachine();
    d->overlayStyle = style;
    update();
}

int QtMaterialIconButton::overlayStyle() const
{
    return d_func()->overlayStyle;
}

void QtMaterialIconButton::setOverlayShape(int shape)
{
    d_func()->overlayShape = shape;
    update();
}

int QtMaterialIconButton::overlayShape() const
{
    return d_func()->overlayShape;
}

void QtMaterialIconButton::setBackgroundMode(Qt::BGMode mode)
{
    d_func()->bgMode = mode;
}

Qt::BGMode QtMaterialIconButton::backgroundMode() const
{
    return d_func()->bgMode;
}

void QtMaterialIconButton::setRippleEnabled(bool enable)
{
    d_func()->rippleEnabled = enable;
}

bool QtMaterialIconButton::isRippleEnabled() const
{
    return d_func()->rippleEnabled;
}

// In the picture's own colours, unlike what paintEvent draws; an empty icon if the picture cannot
// be read.
QIcon QtMaterialIconButton::scaledIcon() const
{
    const QImage image = scaledImage(d_func()->iconPath, iconSize(), devicePixelRatioF());
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

QImage QtMaterialIconButton::tintedIcon(const QString &path, const QSize &size, qreal ratio, const QColor &color)
{
    QImage image = scaledImage(path, size, ratio);
    if (image.isNull())
        return image;
    // Painting detaches this image from the cached one, which stays untinted for other colours.
    QPainter tint(&image);
    // SourceIn keeps the picture's alpha and replaces its colours: a half transparent pixel filled
    // with an opaque colour stays half transparent.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The rectangle is in pixels while the painter works in logical units, so at ratio 2 it
    // reaches past the picture and is clipped.
    tint.fillRect(image.rect(), color);
    return image;
}

QSize QtMaterialIconButton::sizeHint() const
{
    return iconSize();
}

bool QtMaterialIconButton::event(QEvent *event)
{
    Q_D(QtMaterialIconButton);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        d->updateRippleGeometry();
        break;
    case QEvent::ParentChange:
        if (QWidget *parent = parentWidget()) {
            if (d->rippleOverlay) {
                // setParent hides a widget, so the layer is shown again.
                d->rippleOverlay->setParent(parent);
                d->rippleOverlay->show();
            }
        }
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

bool QtMaterialIconButton::eventFilter(QObject *watched, QEvent *event)
{
    Q_D(QtMaterialIconButton);
    // The correction ends by itself: setting the geometry the layer already has sends no further
    // resize.
    if (watched == d->rippleOverlay && event->type() == QEvent::Resize)
        d->updateRippleGeometry();
    return QAbstractButton::eventFilter(watched, event);
}

void QtMaterialIconButton::mousePressEvent(QMouseEvent *event)
{
    Q_D(QtMaterialIconButton);
    if (d->rippleEnabled && d->rippleOverlay) {
        // In the layer's own coordinates, where its middle is the button's middle; the ripple
        // ignores where the button was clicked.
        const QPoint center(qRound(d->rippleOverlay->width() / 2.0), qRound(d->rippleOverlay->height() / 2.0));
        d->rippleOverlay->addRipple(center, iconSize().width());
    }
    QAbstractButton::mousePressEvent(event);
}

void QtMaterialIconButton::enterEvent(QEvent *event)
{
    emit mouseEntered();
    QAbstractButton::enterEvent(event);
}

void QtMaterialIconButton::paintEvent(QPaintEvent *)
{
    Q_D(QtMaterialIconButton);
    QPainter painter(this);

    if (d->overlayStyle != 0) {
        // Without a machine the overlay is fully transparent.
        const double opacity = d->stateMachine ? d->stateMachine->overlayOpacity() : 0;
        painter.setRenderHint(QPainter::Antialiasing);
        // An opacity of 0.1 gives a tinted overlay of 0.3; QPainter caps the product at 1.
        painter.setOpacity(d->overlayStyle == 1 ? kTintedOverlayFactor * opacity : opacity);
        QColor fill;
        if (d->overlayStyle == 1) {
            fill = d->role == QtMaterialRole::Warning ? d->themeColor(QLatin1String(kWarningKey)) : color();
        } else {
            fill = d->themeColor(QLatin1String(kHoverKey));
            // The theme colour's own alpha is dropped so that the painter's opacity alone sets the
            // strength.
            fill.setAlpha(255);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        if (d->overlayShape == 1)
            painter.drawRect(rect());
        else
            painter.drawEllipse(rect());
    }

    QColor iconColor;
    if (d->bgMode == Qt::OpaqueMode) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(d->backgroundOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor());
        painter.drawEllipse(rect());
        // With theme colours the disc and the icon share one colour, so the icon keeps it and
        // shows against the fainter disc; a custom background that differs, without a custom icon
        // colour, gets the opqicon colour for the icon.
        if (!isEnabled())
            iconColor = disabledColor();
        else if (!d->useThemeColors && d->color.isValid())
            iconColor = d->color;
        else if (backgroundColor() == color())
            iconColor = color();
        else
            iconColor = d->themeColor(QLatin1String(kOpaqueIconKey));
    } else {
        iconColor = isEnabled() ? color() : disabledColor();
    }
    const QImage image = tintedIcon(d->iconPath, iconSize(), devicePixelRatioF(), iconColor);
    if (image.isNull())
        return;
    const qreal ratio = image.devicePixelRatio();
    // Back to logical units for drawing: 36 pixels at ratio 1.5 cover 24.
    const int logicalWidth = int(image.width() / ratio);
    const int logicalHeight = int(image.height() / ratio);
    // Undoes the overlay's or the disc's opacity, which would fade the icon too.
    painter.setOpacity(1);
    const int left = int((width() - logicalWidth) / 2.0);
    const int top = int((height() - logicalHeight) / 2.0);
    painter.drawImage(QRect(left, top, logicalWidth, logicalHeight), image);
}
