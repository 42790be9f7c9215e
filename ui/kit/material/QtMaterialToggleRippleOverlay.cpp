/*
 * Keeps a ripple layer lined up with a toggle's sliding thumb and starts its ripples. The toggle's
 * toggled signal adds a ripple, while each paint of the thumb, seen through an event filter, moves
 * the layer and recolours the ripples still running. Position comes from the toggle and thumb,
 * colour from the track, all read afresh at that moment.
 */
#include "kit/material/QtMaterialToggleRippleOverlay.h"

#include "kit/material/QtMaterialRipple.h"
#include "kit/material/QtMaterialToggle.h"
#include "kit/material/QtMaterialToggleThumb.h"
#include "kit/material/QtMaterialToggleTrack.h"

#include <QEvent>

namespace {

const double kRippleOpacity = 0.8;
// The ripple reaches this share of the thumb's height beyond its half.
const double kRippleReach = 0.15;

} // namespace

QtMaterialToggleRippleOverlay::QtMaterialToggleRippleOverlay(QtMaterialToggleThumb *thumb,
                                                             QtMaterialToggleTrack *track,
                                                             QtMaterialToggle *toggle, QWidget *parent)
    : QtMaterialRippleOverlay(parent)
    , m_toggle(toggle)
    , m_thumb(thumb)
    , m_track(track)
{
    connect(toggle, &QAbstractButton::toggled, this, &QtMaterialToggleRippleOverlay::addToggleRipple);
    thumb->installEventFilter(this);
}

QRect QtMaterialToggleRippleOverlay::overlayGeometry() const
{
    // The toggle's geometry is in its parent's coordinates, so this layer must share that parent.
    // The offset is cut to whole pixels: 27.9 shifts by 27.
    const int offset = int(m_thumb->offset());
    const QRect toggle = m_toggle->geometry();
    return m_toggle->orientation() == Qt::Horizontal ? toggle.translated(offset, 0) : toggle.translated(0, offset);
}

bool QtMaterialToggleRippleOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The layer follows the sliding thumb, and running ripples its track's fading colour.
    if (event->type() == QEvent::Paint) {
        setGeometry(overlayGeometry());
        const QColor color = m_track->trackColor();
        for (QtMaterialRipple *ripple : ripples())
            ripple->setColor(color);
    }
    return QtMaterialRippleOverlay::eventFilter(watched, event);
}

void QtMaterialToggleRippleOverlay::addToggleRipple()
{
    // toggled also fires when code calls setChecked, which works on a disabled toggle too.
    if (!m_toggle->isEnabled())
        return;
    int center = 0;
    int radius = 0;
    if (m_toggle->orientation() == Qt::Horizontal) {
        // The layer itself is already shifted with the thumb, so the centre needs no offset.
        center = m_toggle->height() / 2;
        // A thumb 48 high gives 24 + 7.2 = 31.2, cut to 31.
        radius = int(m_thumb->height() / 2 + kRippleReach * m_thumb->height());
    } else {
        center = m_toggle->width() / 2;
        radius = m_thumb->width() / 2;
    }
    auto *ripple = new QtMaterialRipple(QPoint(center, center));
    ripple->setColor(m_track->trackColor());
    ripple->setRadiusEndValue(radius);
    ripple->setOpacityStartValue(kRippleOpacity);
    addRipple(ripple);
}
