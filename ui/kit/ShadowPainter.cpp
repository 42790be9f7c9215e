#include "kit/ShadowPainter.h"

#include <QCache>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>

#include <cmath>

// Qt's own blur, the one its drop-shadow effect runs on every paint. QtWidgets exports it
// without a public header; using it keeps the shadow exactly as the effect drew it.
void qt_blurImage(QPainter *painter, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                  int transposed);

namespace {

// Bounds what the made shadows may hold, in pixels: a few hundred pieces of chat bubbles.
constexpr int kCacheMaxPixels = 4 * 1024 * 1024;

struct PieceKey {
    QString shape;
    QSize size;
    qreal dpr;
    qreal blur;
    QPointF offset;
    QRgb color;

    bool operator==(const PieceKey &other) const
    {
        return shape == other.shape && size == other.size && qFuzzyCompare(dpr, other.dpr)
            && qFuzzyCompare(blur + 1, other.blur + 1) && offset == other.offset && color == other.color;
    }
};

uint qHash(const PieceKey &key, uint seed = 0)
{
    return ::qHash(key.shape, seed) ^ ::qHash(key.size.width() * 4099 + key.size.height(), seed)
        ^ ::qHash(key.color, seed) ^ ::qHash(qRound(key.dpr * 100), seed);
}

// A made shadow and where its picture lies from the shape's top left corner, in device pixels.
struct Piece {
    QImage image;
    QPoint origin;
};

QCache<PieceKey, Piece> &cache()
{
    static QCache<PieceKey, Piece> pieces(kCacheMaxPixels);
    return pieces;
}

// One axis of the nine-patch: a stretch of the picture and where it goes, in device pixels
// from the shape's start.
struct Segment {
    int source;
    int sourceLength;
    qreal target;
    qreal targetLength;
};

// Splits one axis: the picture as it is when the shape is no longer than the made one,
// else its two ends as they are and the one-pixel middle stretched over the rest.
int segments(int origin, int imageLength, int madeLength, int corner, qreal targetLength, Segment out[3])
{
    if (targetLength <= madeLength) {
        out[0] = {0, imageLength, qreal(origin), qreal(imageLength)};
        return 1;
    }
    const int head = corner - origin;
    const qreal stretched = targetLength - (madeLength - 1);
    out[0] = {0, head, qreal(origin), qreal(head)};
    out[1] = {head, 1, qreal(corner), stretched};
    out[2] = {head + 1, imageLength - head - 1, corner + stretched, qreal(imageLength - head - 1)};
    return 3;
}

} // namespace

ShadowPainter::ShadowPainter(const QPointF &offset, qreal blurRadius, const QColor &color, int cornerExtent)
    : m_offset(offset)
    , m_blurRadius(blurRadius)
    , m_color(color)
    , m_cornerExtent(cornerExtent)
{
}

void ShadowPainter::setColor(const QColor &color)
{
    m_color = color;
}

QMargins ShadowPainter::reach() const
{
    const int blur = int(std::ceil(m_blurRadius)) + 1;
    return QMargins(blur + int(std::ceil(qMax<qreal>(0, -m_offset.x()))),
                    blur + int(std::ceil(qMax<qreal>(0, -m_offset.y()))),
                    blur + int(std::ceil(qMax<qreal>(0, m_offset.x()))),
                    blur + int(std::ceil(qMax<qreal>(0, m_offset.y()))));
}

bool ShadowPainter::movesShadow(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        return true;
    default:
        return false;
    }
}

void ShadowPainter::clearCache()
{
    cache().clear();
}

int ShadowPainter::cachedCount()
{
    return cache().count();
}

void ShadowPainter::paint(QPainter &painter, const QRect &shapeRect, const QString &shapeKey,
                          const ShapeDrawer &drawShape) const
{
    if (shapeRect.isEmpty() || m_color.alpha() == 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Beyond this distance from a side, the shadow of a straight edge no longer changes
    // along it: the made shape is twice that plus the one pixel that is stretched.
    const QMargins room = reach();
    const int corner = m_cornerExtent + qMax(qMax(room.left(), room.right()), qMax(room.top(), room.bottom()));
    const int made = 2 * corner + 1;
    // The blur works on a half-size picture, so a stretch by an odd number of pixels would
    // move the far edge off the pixel pairs the effect averages: such shapes get their own
    // pieces, one pixel longer.
    const auto madeLength = [made, dpr](int length) {
        if (length <= made)
            return length;
        return (qRound(length * dpr) - qRound(made * dpr)) % 2 ? made + 1 : made;
    };
    const QSize madeSize(madeLength(shapeRect.width()), madeLength(shapeRect.height()));

    const PieceKey key{shapeKey, madeSize, dpr, m_blurRadius, m_offset, m_color.rgba()};
    Piece *piece = cache().object(key);
    if (!piece) {
        const QSize device(qRound(madeSize.width() * dpr), qRound(madeSize.height() * dpr));
        const qreal blur = m_blurRadius * dpr;
        const QPointF offset = m_offset * dpr;
        // Laid out as the effect lays out its own picture: the shape with room for the offset
        // blur around it, placed at the rounded position the effect's painting gives, so every
        // edge falls on the same pixels and the blur is cut where the effect cuts it.
        const int padLeft = -int(std::floor(qMin<qreal>(0, offset.x() - blur)));
        const int padTop = -int(std::floor(qMin<qreal>(0, offset.y() - blur)));
        const int padRight = int(std::ceil(qMax<qreal>(0, offset.x() + blur)));
        const int padBottom = int(std::ceil(qMax<qreal>(0, offset.y() + blur)));
        QImage shadow(device.width() + padLeft + padRight, device.height() + padTop + padBottom,
                      QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            QPainter shape(&shadow);
            shape.translate(padLeft + qRound(offset.x()), padTop + qRound(offset.y()));
            shape.scale(dpr, dpr);
            drawShape(shape, QRect(QPoint(0, 0), madeSize));
        }
        QImage blurred(shadow.size(), QImage::Format_ARGB32_Premultiplied);
        blurred.fill(Qt::transparent);
        {
            QPainter blurPainter(&blurred);
            qt_blurImage(&blurPainter, shadow, blur, false, true, 0);
        }
        {
            QPainter tint(&blurred);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(blurred.rect(), m_color);
        }
        piece = new Piece{blurred, QPoint(-padLeft, -padTop)};
        cache().insert(key, piece, blurred.width() * blurred.height());
        piece = cache().object(key);
        if (!piece)
            return;
    }

    Segment columns[3];
    Segment rows[3];
    const int columnCount = segments(piece->origin.x(), piece->image.width(), qRound(madeSize.width() * dpr),
                                     qRound(corner * dpr), shapeRect.width() * dpr, columns);
    const int rowCount = segments(piece->origin.y(), piece->image.height(), qRound(madeSize.height() * dpr),
                                  qRound(corner * dpr), shapeRect.height() * dpr, rows);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const Segment &x = columns[column];
            const Segment &y = rows[row];
            const QRectF target(shapeRect.x() + x.target / dpr, shapeRect.y() + y.target / dpr, x.targetLength / dpr,
                                y.targetLength / dpr);
            painter.drawImage(target, piece->image, QRectF(x.source, y.source, x.sourceLength, y.sourceLength));
        }
    }
}
