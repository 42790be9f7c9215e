/*
 * Draws a transfer's state and turns clicks into signals for the owner. The state is read from
 * m_value against m_maximum: equal is complete, otherwise 0 is idle and anything else is running;
 * clicking, choosing the icon and painting all use this test. m_value changes at once, while
 * m_visibleValue follows it through an animation and sets the arc's length, and a second, endless
 * animation sets its angle. Painting stacks disc, arc and icon, the first two from the pixmap
 * cache and the last from the icon creator's cache.
 */
#include "bubbles/ProgressCircle.h"

#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "media/IconCreator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

namespace {

// Disc and arc colours of a body, by whose message it is.
const QString kOwnDisc = QStringLiteral("progress_circle_background_color_other");
const QString kOwnArc = QStringLiteral("progress_circle_color_me");
const QString kOtherDisc = QStringLiteral("progress_circle_background_color_me");
const QString kOtherArc = QStringLiteral("progress_circle_color_other");

const QString kIconColorName = QStringLiteral("progress_circle_icon_color");
const QString kDiscKeyPattern = QStringLiteral("ProgressCircle_BackGround,%1");
// The value of a complete transfer, where the arc rests as it does at 0.
constexpr int kFullValue = 100;

const QString kFileIcon = QStringLiteral(":/Images/downloadOther.png");
const QString kPlayIcon = QStringLiteral(":/Images/ic_play.png");
const QString kLocationIcon = QStringLiteral(":/Images/location.png");
const QString kPauseIcon = QStringLiteral(":/Images/downloadPause.png");
const QString kDeleteIcon = QStringLiteral(":/Images/ic_delete_white_48dp.png");
const QString kArchiveIcon = QStringLiteral(":/Images/ic_archive_white_48dp.png");
const QString kStartIcon = QStringLiteral(":/Images/downloadStart.png");
const QString kRetryIcon = QStringLiteral(":/Images/uploadRetry.png");
const QString kStopIcon = QStringLiteral(":/Images/downloadStop.png");
const QString kThemeFileIcon = QStringLiteral(":/Images/ic_themefile.png");

struct IconEntry {
    const QString *path;
    int side; // before scaling
};

// Every icon a control shows, asked for in advance in this order.
const IconEntry kAllIcons[] = {
    {&kFileIcon, 18},    {&kPlayIcon, 32},    {&kLocationIcon, 32}, {&kPauseIcon, 32},
    {&kDeleteIcon, 18},  {&kArchiveIcon, 18}, {&kStartIcon, 18},    {&kRetryIcon, 32},
    {&kStopIcon, 18},    {&kThemeFileIcon, 28},
};

// Gives the side with which createAndCache requested the icon, so that drawIcon asks for the same
// size. An empty or unlisted path gives 0.
int sideOf(const QString &path)
{
    for (const IconEntry &entry : kAllIcons) {
        if (*entry.path == path)
            return entry.side;
    }
    return 0;
}

// The icon a complete control shows, by kind; PlayPause is decided by its toggle.
const QString *completeIcon(ProgressCircle::IconKind kind)
{
    // All kinds are listed and there is no default, so a compiler that checks enum switches can
    // point out a newly added kind. A null result means that this function has no icon for the
    // kind.
    switch (kind) {
    case ProgressCircle::Play:
        return &kPlayIcon;
    case ProgressCircle::File:
        return &kFileIcon;
    case ProgressCircle::Location:
        return &kLocationIcon;
    case ProgressCircle::Package:
        return &kDeleteIcon;
    case ProgressCircle::ThemeFile:
        return &kThemeFileIcon;
    case ProgressCircle::NoIcon:
    case ProgressCircle::PlayPause:
    case ProgressCircle::Hidden:
        break;
    }
    return nullptr;
}

// Six significant digits keep the cache keys short and stable; 0.7 becomes "0.7".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// The animations write through the property system, so these two strings must match the Q_PROPERTY
// names in the header.
ProgressCircle::ProgressCircle(QWidget *parent)
    : QWidget(parent)
    , m_valueAnimation(this, "visibleValue")
    , m_infiniteAnimation(this, "infiniteAnimationValue")
{
    // -1 loops until stopped. The animated value is a fraction of a turn, which paintEvent
    // multiplies by 360.
    m_infiniteAnimation.setLoopCount(-1);
    m_infiniteAnimation.setDuration(kTurnMs);
    m_infiniteAnimation.setStartValue(0.0);
    m_infiniteAnimation.setEndValue(1.0);
    setFixedSize(scale(kBaseSide), scale(kBaseSide));
    setMouseTracking(true);
    setHandCursor(true);
    connect(&m_valueAnimation, &QPropertyAnimation::finished, this, &ProgressCircle::mValueAnimationFinished);
    createAndCache();
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &ProgressCircle::createAndCache);
}

void ProgressCircle::setHandCursor(bool on)
{
    m_handCursor = on;
    // On the control itself, never the application's override: it cannot outlive a hover
    // that ends by hiding or deleting the control.
    if (on)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QString ProgressCircle::stalledText()
{
    return tr("_downloadStalled");
}

// rgba() includes the alpha, so an opaque and a translucent disc of one colour get separate
// entries.
QString ProgressCircle::discKey(const QColor &color)
{
    return kDiscKeyPattern.arg(color.rgba());
}

void ProgressCircle::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    disc(devicePixelRatioF());
}

void ProgressCircle::setInstantValue(int value)
{
    // An animation toward an earlier value would otherwise keep drawing it, and an idle or
    // complete control would keep turning.
    m_valueAnimation.stop();
    m_value = m_visibleValue = qMax(0, value);
    stopTurningAtTheEnds();
    update();
}

// The order matters: setInstantValue stops the turning at 0 and 100, so starting afterwards lets
// the arc turn even at those values.
void ProgressCircle::setInstantValueAndStartAnimation(int value)
{
    setInstantValue(value);
    startRotation();
}

void ProgressCircle::setValue(int value)
{
    value = qMax(0, value);
    if (value == m_value)
        return;
    // Turning starts even when the target is 0 or 100; mValueAnimationFinished stops it once the
    // arc has arrived.
    startRotation();
    m_valueAnimation.stop();
    // No start value is set, so the animation begins at the current m_visibleValue. If a move from
    // 30 to 60 is interrupted at 45, the next one goes on from 45 without a jump.
    m_valueAnimation.setEndValue(value);
    m_valueAnimation.setDuration(kValueAnimationMs);
    m_valueAnimation.start();
    // Icon and clicks follow the new value from here on, while the arc needs kValueAnimationMs to
    // catch up. It is stored before the signal, so a slot that reads value() gets the new one.
    m_value = value;
    emit valueChanged(value);
}

// The value is left alone, but the state can change with the maximum: at value 50, a maximum
// lowered to 50 makes the control complete.
void ProgressCircle::setMaximum(int maximum)
{
    maximum = qMax(0, maximum);
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
    emit maximumChanged(maximum);
}

void ProgressCircle::setInnerRadius(double innerRadius)
{
    innerRadius = qBound(0.0, innerRadius, 1.0);
    if (qFuzzyCompare(innerRadius, m_innerRadius))
        return;
    m_innerRadius = innerRadius;
    update();
}

void ProgressCircle::setOuterRadius(double outerRadius)
{
    outerRadius = qBound(0.0, outerRadius, 1.0);
    if (qFuzzyCompare(outerRadius, m_outerRadius))
        return;
    m_outerRadius = outerRadius;
    update();
}

void ProgressCircle::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

int ProgressCircle::runningValue(qint64 done, qint64 total)
{
    // The product is formed in 64 bits, since 3,000,000,000 x 100 would overflow an int. 1 of 300
    // gives 0 and is raised to 1; 299 of 300 gives 99, so 100 appears only once done reaches
    // total.
    const qint64 value = total == 0 ? 0 : done * 100 / total;
    return value == 0 ? 1 : int(value);
}

void ProgressCircle::setColorsByDirection(bool own)
{
    const ThemeHandler *theme = ThemeHandler::instance();
    setBackgroundColor(theme->getColor(own ? kOwnDisc : kOtherDisc));
    setColor(theme->getColor(own ? kOwnArc : kOtherArc));
}

// Sets the toggle from outside without a signal, unlike a click, which emits and then flips it.
void ProgressCircle::setPause()
{
    m_playing = false;
    update();
}

void ProgressCircle::setPlay()
{
    m_playing = true;
    update();
}

void ProgressCircle::createAndCache()
{
    IconCreator *creator = IconCreator::instance();
    // Runs again on each theme change. Dropping the earlier connection first leaves one per
    // control, where a lambda connected again would otherwise add up and repaint several times per
    // icon.
    disconnect(creator, &IconCreator::iconReady, this, nullptr);
    const QColor color = ThemeHandler::instance()->getColor(kIconColorName);
    for (const IconEntry &entry : kAllIcons)
        creator->makeIcon(IconCreateRequest(*entry.path, color, scale(QSize(entry.side, entry.side))));
    connect(creator, &IconCreator::iconReady, this, [this] { update(); });
}

void ProgressCircle::setInfiniteAnimationValue(double value)
{
    m_infiniteAnimationValue = value;
    update();
}

void ProgressCircle::setVisibleValue(int value)
{
    // The animation ticks more often than a whole number changes, so equal steps return without a
    // repaint.
    if (value == m_visibleValue)
        return;
    m_visibleValue = value;
    update();
}

void ProgressCircle::mValueAnimationFinished()
{
    stopTurningAtTheEnds();
}

void ProgressCircle::stopTurningAtTheEnds()
{
    // Tests the target value, not the visible one. Between the ends the arc keeps turning even
    // while the value stands still, which shows that the transfer is still open.
    if (m_value == 0 || m_value == kFullValue)
        m_infiniteAnimation.stop();
}

// A turn already running is left alone; restarting it with each new value would throw the arc back
// to its starting angle.
void ProgressCircle::startRotation()
{
    if (m_infiniteAnimation.state() == QAbstractAnimation::Stopped)
        m_infiniteAnimation.start();
    else if (m_infiniteAnimation.state() == QAbstractAnimation::Paused)
        m_infiniteAnimation.resume();
}

void ProgressCircle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        click();
}

void ProgressCircle::click()
{
    if (m_iconKind == Hidden)
        return;
    // Tested before 0, so with a maximum of 0 a value of 0 counts as complete and not as idle.
    // iconPath tests in the same order, which keeps icon and click in agreement.
    if (m_value == m_maximum) {
        if (m_iconKind != PlayPause) {
            emit open();
            return;
        }
        if (m_playing)
            emit pause();
        else
            emit open();
        // Flipped after the signal, so a directly connected slot still reads the state from before
        // the click.
        m_playing = !m_playing;
        update();
    } else if (m_value != 0) {
        // The control is idle before cancel goes out, so a directly connected slot already finds a
        // value of 0.
        setValue(0);
        emit cancel();
    } else {
        if (m_transferKind == Upload)
            emit retryUpload();
        else
            emit startDownload();
        // 1 marks the transfer as running before any progress arrives, so another click cancels it
        // instead of starting it a second time.
        setValue(1);
    }
}

QPixmap ProgressCircle::disc(qreal ratio) const
{
    const QString key = discKey(m_backgroundColor);
    QPixmap found;
    if (QPixmapCache::find(key, &found))
        return found;
    QPixmap drawn(QSize(qRound(width() * ratio), qRound(height() * ratio)));
    drawn.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is scaled below.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::transparent);
        painter.setBrush(QBrush(m_backgroundColor, Qt::SolidPattern));
        // Qt counts angles in sixteenths of a degree, so 5760 is 360 x 16, a full circle.
        painter.drawPie(drawn.rect(), 0, 5760);
    }
    const int side = qRound(scale(kBaseSide) * ratio);
    QPixmap result = drawn.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The picture is in device pixels; with the ratio set, one 80 pixels wide at ratio 2 is
    // painted 40 wide.
    result.setDevicePixelRatio(ratio);
    if (!QPixmapCache::find(key, &found))
        QPixmapCache::insert(key, result);
    return result;
}

// The arc without its rotation, which painting applies: a turning arc then reuses one
// picture instead of filling the shared cache with one per frame.
QPixmap ProgressCircle::arc(qreal ratio) const
{
    // The key has to contain whatever changes the drawing. A new input that is left out of it
    // would bring back a picture made with other settings.
    const QString key = QStringLiteral("ProgressCircle_Arc,%1,%2,%3,%4,%5,%6,%7,%8")
                            .arg(m_visibleValue)
                            .arg(m_maximum)
                            .arg(number(m_innerRadius), number(m_outerRadius))
                            .arg(width())
                            .arg(height())
                            .arg(m_color.rgba())
                            .arg(number(ratio));
    QPixmap found;
    if (QPixmapCache::find(key, &found))
        return found;
    const int side = qRound(qRound(qreal(qMin(width(), height()))) * ratio);
    QPixmap drawn(side, side);
    drawn.fill(QColor(0, 0, 0, 0));
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the arc in from each edge: with an outer radius of 0.8 and a side of 40 that is
        // 0.2 x 40 x 0.5 = 4, leaving a circle 32 wide and room for half the pen's width outside
        // it.
        const qreal inset = (1 - m_outerRadius) * side * 0.5;
        const QRectF rect = QRectF(drawn.rect()).adjusted(inset, inset, -inset, -inset);
        QPen pen(QBrush(m_color), 3 * ratio, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // A maximum of 0 has no share to draw.
        const double share = m_maximum > 0 ? double(qMin(m_visibleValue, m_maximum)) / m_maximum : 0.0;
        // Negative spans run clockwise in Qt, starting at three o'clock. 25 of 100 gives -0.25 x
        // 360 x 16 = -1440, a quarter turn; a value above the maximum is capped to a full circle.
        const int span = int(-share * 360 * 16);
        if (span != 0)
            painter.drawArc(rect, 0, span);
    }
    drawn.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, drawn);
    return drawn;
}

// Returns the icon's unscaled size through baseSize, which must not be null; it is written for an
// empty path too, as 0 by 0.
QString ProgressCircle::iconPath(QSize *baseSize) const
{
    QString path;
    if (m_value == m_maximum) {
        if (m_iconKind == PlayPause)
            path = m_playing ? kPauseIcon : kPlayIcon;
        else if (const QString *icon = completeIcon(m_iconKind))
            path = *icon;
    } else if (m_value != 0) {
        // While running, each visible kind shows the stop icon, because a click then cancels
        // whatever the kind is.
        path = m_iconKind == Hidden ? QString() : kStopIcon;
    } else if (m_iconKind == Package) {
        path = kArchiveIcon;
    } else if (m_iconKind != Hidden) {
        path = m_transferKind == Upload ? kRetryIcon : kStartIcon;
    }
    const int side = sideOf(path);
    *baseSize = QSize(side, side);
    return path;
}

void ProgressCircle::drawIcon(QPainter &painter, const QString &path, const QSize &baseSize, qreal ratio) const
{
    QImage icon;
    // Path, colour and size must equal those requested in createAndCache, or the lookup misses. An
    // icon that is not ready is skipped; iconReady repaints the control later.
    const IconCreateRequest request(path, ThemeHandler::instance()->getColor(kIconColorName), scale(baseSize));
    if (!IconCreator::cachedIcon(request, icon))
        return;
    QPixmap pixmap = QPixmap::fromImage(icon);
    pixmap.setDevicePixelRatio(ratio);
    // The pixmap's width is in device pixels, so the centring is done in those and then divided
    // back. For a width of 40, ratio 2 and an icon of 36 pixels: 0.5 x (80 - 36) / 2 = 11.
    const int x = int(0.5 * (ratio * width() - pixmap.width()) / ratio);
    const int y = int(0.5 * (ratio * height() - pixmap.height()) / ratio);
    painter.drawPixmap(x, y, pixmap);
}

void ProgressCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ratio = devicePixelRatioF();
    const bool complete = m_value == m_maximum;
    const bool hideDisc = m_iconKind == Hidden || (m_iconKind == NoIcon && m_value == 100);
    // The colour is invalid until an owner sets one, and until then no disc is drawn.
    if (!hideDisc && m_backgroundColor.isValid()) {
        const QPixmap shown = disc(ratio);
        const QSizeF logical = QSizeF(shown.size()) / shown.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), shown);
    }
    // A complete control has no arc, even if the visible value is still on its way to the maximum.
    if (!complete) {
        const QPixmap shown = arc(ratio);
        const QSizeF logical = QSizeF(shown.size()) / shown.devicePixelRatio();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // With the origin in the middle and the picture drawn from minus half its size, the arc
        // turns about its own centre. The restore below keeps the icon upright.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_infiniteAnimationValue * 360);
        painter.drawPixmap(QPointF(-logical.width() / 2, -logical.height() / 2), shown);
        painter.restore();
    }
    QSize baseSize;
    const QString path = iconPath(&baseSize);
    if (!path.isEmpty())
        drawIcon(painter, path, baseSize, ratio);
}
