/*
 * Turns a file name into a picture painted with QPainter and, in bulk, into PNG or JPEG files.
 * `drawAll` hands each name to `draw`, which first looks for a fixed name in the `namedPictures`
 * table and otherwise parses the name as a prefix, a number and an optional "t" for a thumbnail.
 * The drawers build whole images and lend their painter to small shape functions, which rely on
 * the pen and brush set by the caller. A null image means an unknown name, and `drawAll` stops at
 * the first one.
 */
#include "DemoPictures.h"

#include <QColor>
#include <QDir>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace {

// `avatar` hands its glyph a fixed rectangle, 64 pixels in from each edge of a 256 square, so
// changing this value alone leaves the glyph off centre.
constexpr int kAvatarSide = 256;
// The sticker drawers mix this side with fixed pixel offsets and pen widths, so another value
// changes their proportions too.
constexpr int kStickerSide = 256;
constexpr int kStickerThumbnailSide = 96;
constexpr int kPhotoWidth = 960;
constexpr int kPhotoHeight = 640;
constexpr int kPhotoThumbnailWidth = 240;
constexpr int kBackgroundSide = 720;
constexpr int kBackgroundThumbnailSide = 180;
constexpr int kJpegQuality = 85;

using Glyph = std::function<void(QPainter &, const QRectF &)>;

// Returns the painter it was given, so that a `setBrush` can be chained to the call. It also drops
// the pen: a caller that wants an outline has to set its pen afterwards.
QPainter &antialiased(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    return painter;
}

// A square of a soft diagonal gradient with a white glyph in its middle.
QImage avatar(const QColor &from, const QColor &to, const Glyph &glyph)
{
    QImage image(kAvatarSide, kAvatarSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, kAvatarSide, kAvatarSide);
    ground.setColorAt(0, from);
    ground.setColorAt(1, to);
    painter.fillRect(image.rect(), ground);
    // White is the brush each glyph starts with; a glyph sets another one only for its details.
    antialiased(painter).setBrush(Qt::white);
    glyph(painter, QRectF(64, 64, 128, 128));
    return image;
}

void groupGlyph(QPainter &painter, const QRectF &area)
{
    // Three people: a head and shoulders each, the middle one in front.
    const qreal unit = area.width() / 8;
    // The middle figure comes last so that it covers the other two. With a 128-pixel area the unit
    // is 16, which puts the side heads 35.2 pixels from the centre. The comparisons with 0.0 are
    // exact because the values are these literals.
    for (const qreal dx : {-2.2, 2.2, 0.0}) {
        const QPointF head(area.center().x() + dx * unit, area.top() + (dx == 0.0 ? 2.6 : 2.0) * unit);
        painter.setBrush(dx == 0.0 ? QColor(Qt::white) : QColor(255, 255, 255, 190));
        painter.drawEllipse(head, 1.3 * unit, 1.3 * unit);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this is
        // the upper half of a circle: the shoulders.
        painter.drawPie(QRectF(head.x() - 2.4 * unit, head.y() + 1.6 * unit, 4.8 * unit, 4.8 * unit), 0, 180 * 16);
    }
}

void newsGlyph(QPainter &painter, const QRectF &area)
{
    painter.drawRoundedRect(area.adjusted(8, 0, -8, 0), 12, 12);
    painter.setBrush(QColor(0x1e, 0x5f, 0xa8));
    painter.drawRect(QRectF(area.left() + 24, area.top() + 18, area.width() - 48, 26));
    // Bars start 56, 72, 88 and 104 pixels below the top; in a 128-pixel area they are 80 and 56
    // pixels wide by turns, like lines of text.
    for (int line = 0; line < 4; ++line)
        painter.drawRect(QRectF(area.left() + 24, area.top() + 56 + line * 16, area.width() - 48 - (line % 2) * 24, 7));
}

void tipsGlyph(QPainter &painter, const QRectF &area)
{
    // A light bulb: the glass, its base and three rays.
    const QPointF centre(area.center().x(), area.top() + 50);
    painter.drawEllipse(centre, 40, 40);
    painter.drawRoundedRect(QRectF(centre.x() - 20, centre.y() + 30, 40, 34), 6, 6);
    // The rays are lines, which only a pen draws. They start 52 pixels from the centre, and the
    // round cap takes 4 of those, leaving a gap of 8 around the glass of radius 40.
    painter.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
    for (const qreal angle : {-45.0, 0.0, 45.0}) {
        // Taking off 90 degrees makes angle 0 point upwards, as y grows downwards.
        const qreal radians = qDegreesToRadians(angle - 90);
        painter.drawLine(centre + QPointF(qCos(radians), qSin(radians)) * 52,
                         centre + QPointF(qCos(radians), qSin(radians)) * 66);
    }
    painter.setPen(Qt::NoPen);
}

void travelGlyph(QPainter &painter, const QRectF &area)
{
    // A paper plane.
    QPolygonF plane;
    plane << QPointF(area.left(), area.center().y() + 6) << QPointF(area.right(), area.top() + 14)
          << QPointF(area.center().x() + 10, area.bottom() - 8);
    painter.drawPolygon(plane);
    painter.setBrush(QColor(255, 255, 255, 150));
    QPolygonF fold;
    fold << QPointF(area.center().x() - 4, area.center().y() + 12) << QPointF(area.right(), area.top() + 14)
         << QPointF(area.center().x() + 10, area.bottom() - 8);
    painter.drawPolygon(fold);
}

void helperGlyph(QPainter &painter, const QRectF &area)
{
    // A robot's face with an antenna.
    const QRectF face = area.adjusted(6, 30, -6, -6);
    painter.drawRoundedRect(face, 22, 22);
    // The antenna's rod ends 32 pixels below the area's top and the face starts at 30, so they
    // overlap and no gap shows.
    painter.drawRect(QRectF(area.center().x() - 4, area.top() + 6, 8, 26));
    painter.drawEllipse(QPointF(area.center().x(), area.top() + 6), 10, 10);
    painter.setBrush(QColor(0x2e, 0x7d, 0x5b));
    painter.drawEllipse(QPointF(face.left() + face.width() * 0.3, face.top() + face.height() * 0.42), 13, 13);
    painter.drawEllipse(QPointF(face.left() + face.width() * 0.7, face.top() + face.height() * 0.42), 13, 13);
    painter.drawRoundedRect(QRectF(face.left() + 30, face.bottom() - 28, face.width() - 60, 10), 5, 5);
}

void supportGlyph(QPainter &painter, const QRectF &area)
{
    // A lifebuoy: a white ring with four red bands across it.
    const QPointF centre = area.center();
    const qreal outer = area.width() / 2;
    const qreal inner = outer * 0.5;
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    // A second ellipse in the same path cuts a hole, because a QPainterPath fills by the odd-even
    // rule unless told otherwise.
    ring.addEllipse(centre, inner, inner);
    painter.drawPath(ring);
    painter.setBrush(QColor(0xe5, 0x39, 0x35));
    for (int band = 0; band < 4; ++band) {
        QPainterPath piece;
        piece.moveTo(centre);
        // Each band is a 30-degree sector centred on a diagonal: band 0 runs from 30 to 60
        // degrees, band 1 from 120 to 150.
        piece.arcTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), 45 + band * 90 - 15, 30);
        piece.closeSubpath();
        // The sector reaches the centre, so it is cut down to the ring; otherwise the red would
        // run across the hole.
        painter.drawPath(piece.intersected(ring));
    }
}

// A landscape: a sky, a sun and two rows of mountains, in one of three palettes.
QImage landscape(int width, int height, int palette)
{
    static const QColor skies[][2] = {{QColor(0xff, 0x9a, 0x62), QColor(0x5b, 0x3d, 0x8a)},
                                      {QColor(0x8f, 0xd3, 0xf4), QColor(0x2d, 0x6c, 0xb5)},
                                      {QColor(0xfd, 0xe2, 0x8a), QColor(0xd9, 0x5b, 0x43)}};
    static const QColor hills[][2] = {{QColor(0x3b, 0x2a, 0x5c), QColor(0x22, 0x18, 0x38)},
                                      {QColor(0x4f, 0x9a, 0x5d), QColor(0x2e, 0x5e, 0x3a)},
                                      {QColor(0xa3, 0x4a, 0x3a), QColor(0x6b, 0x2b, 0x25)}};
    // Palettes wrap round after three. The number must not be negative, as the remainder would be
    // too and would index before the tables.
    const int p = palette % 3;
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    // The second colour of a pair is the top of the sky, the first its foot.
    sky.setColorAt(0, skies[p][1]);
    sky.setColorAt(1, skies[p][0]);
    painter.fillRect(image.rect(), sky);
    antialiased(painter).setBrush(QColor(255, 244, 214, 230));
    // The sun stands at 25, 50 or 75 % of the width for palettes 0, 1 and 2. A peak of the back
    // row falls at the same x each time, and being painted later it hides the sun's lowest edge:
    // the sun reaches down to 57 % of the height, the peak up to 55 %.
    painter.drawEllipse(QPointF(width * (0.25 + 0.25 * p), height * 0.45), height * 0.12, height * 0.12);
    for (int row = 0; row < 2; ++row) {
        QPolygonF ridge;
        // The outline starts and ends at the bottom corners, so the fill reaches the foot of the
        // picture.
        ridge << QPointF(0, height);
        const int peaks = 4 + row * 2;
        for (int i = 0; i <= peaks; ++i) {
            const qreal x = width * i / qreal(peaks);
            // Points alternate between peak and valley. At a height of 640 the back row goes
            // between 352 and 441.6, the front row between 428.8 and 518.4.
            const qreal y = height * (0.55 + 0.12 * row + ((i + p + row) % 2 ? 0.0 : 0.14));
            ridge << QPointF(x, y);
        }
        ridge << QPointF(width, height);
        painter.setBrush(hills[p][row]);
        painter.drawPolygon(ridge);
    }
    return image;
}

// A wide band for the market: a gradient with circles of light and three rounded cards.
QImage band(int width, int height, const QColor &from, const QColor &to)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, width, height);
    ground.setColorAt(0, from);
    ground.setColorAt(1, to);
    painter.fillRect(image.rect(), ground);
    antialiased(painter);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor(255, 255, 255, 28 + i * 6));
        painter.drawEllipse(QPointF(width * (0.1 + 0.17 * i), height * (i % 2 ? 0.3 : 0.75)), height * 0.35,
                            height * 0.35);
    }
    const qreal card = height * 0.5;
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(255, 255, 255, 210 - i * 40));
        // Each card overlaps the one before, a little higher and fainter. At 1200 x 300 the cards
        // are 150 wide and start at x 720, 787.5 and 855.
        painter.drawRoundedRect(QRectF(width * 0.6 + i * card * 0.45, height * 0.25 - i * 8, card, card), 18, 18);
    }
    return image;
}

// Ten points 36 degrees apart, starting at the top, alternate between the full radius and 42 % of
// it. Only the width sets the size, so the area should be square.
void star(QPainter &painter, const QRectF &area)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 ? 0.42 : 1.0) * area.width() / 2;
        const qreal radians = qDegreesToRadians(-90.0 + 36.0 * i);
        points << area.center() + QPointF(qCos(radians), qSin(radians)) * radius;
    }
    painter.drawPolygon(points);
}

// Four curves run from the notch down the left side to the tip and back up the right, ending where
// they began so that an outline closes. Heights come from the width, which calls for a square
// area.
void heart(QPainter &painter, const QRectF &area)
{
    const qreal w = area.width();
    QPainterPath path;
    path.moveTo(area.center().x(), area.top() + w * 0.3);
    path.cubicTo(area.center().x(), area.top(), area.left(), area.top(), area.left(), area.top() + w * 0.35);
    path.cubicTo(area.left(), area.top() + w * 0.65, area.center().x(), area.top() + w * 0.8, area.center().x(),
                 area.bottom());
    path.cubicTo(area.center().x(), area.top() + w * 0.8, area.right(), area.top() + w * 0.65, area.right(),
                 area.top() + w * 0.35);
    path.cubicTo(area.right(), area.top(), area.center().x(), area.top(), area.center().x(), area.top() + w * 0.3);
    painter.drawPath(path);
}

void ring(QPainter &painter, const QRectF &area)
{
    QPainterPath path;
    path.addEllipse(area);
    path.addEllipse(area.adjusted(area.width() * 0.25, area.width() * 0.25, -area.width() * 0.25, -area.width() * 0.25));
    painter.drawPath(path);
}

void triangle(QPainter &painter, const QRectF &area)
{
    QPolygonF points;
    points << QPointF(area.center().x(), area.top()) << area.bottomRight() << area.bottomLeft();
    painter.drawPolygon(points);
}

// A sticker: a shape in its colour with a white outline, on a transparent square.
QImage shapeSticker(int number)
{
    static const QColor colours[] = {QColor(0xf9, 0xa8, 0x25), QColor(0xe5, 0x39, 0x35), QColor(0x1e, 0x88, 0xe5),
                                     QColor(0x43, 0xa0, 0x47)};
    static const Glyph shapes[] = {star, heart, ring, triangle};
    QImage image(kStickerSide, kStickerSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the shape leaves many of them untouched.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    antialiased(painter);
    const QRectF area(28, 28, kStickerSide - 56, kStickerSide - 56);
    // Has to follow `antialiased`, which clears the pen. Half of the 14-pixel stroke falls outside
    // the shape, within the 28-pixel margin.
    painter.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colours[(number - 1) % 4]);
    shapes[(number - 1) % 4](painter, area);
    return image;
}

// A round yellow face: 1 smiling, 2 winking, 3 laughing, 4 surprised.
QImage faceSticker(int number)
{
    QImage image(kStickerSide, kStickerSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    antialiased(painter);
    const QRectF face(24, 24, kStickerSide - 48, kStickerSide - 48);
    // The light sits up and to the left of the middle. Its radius, 0.7 x 208 = 145.6, nearly
    // reaches the farthest rim, so the darker tone ends up at the lower right.
    QRadialGradient glow(face.center() - QPointF(30, 30), face.width() * 0.7);
    glow.setColorAt(0, QColor(0xff, 0xe0, 0x66));
    glow.setColorAt(1, QColor(0xf5, 0xb3, 0x1b));
    painter.setPen(QPen(QColor(0xc7, 0x7c, 0x0e), 6));
    painter.setBrush(glow);
    painter.drawEllipse(face);
    const QColor ink(0x5d, 0x3a, 0x12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const QPointF left(face.center().x() - 40, face.center().y() - 30);
    const QPointF right(face.center().x() + 40, face.center().y() - 30);
    const int mood = (number - 1) % 4;
    painter.drawEllipse(left, 13, mood == 3 ? 18 : 16);
    if (mood == 1) {
        painter.setPen(QPen(ink, 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(right - QPointF(14, 0), right + QPointF(14, 0));
    } else {
        painter.drawEllipse(right, 13, mood == 3 ? 18 : 16);
    }
    // Set only after the eyes, which need the ink brush. The smile and the surprised mouth are
    // strokes; the laugh swaps back to a filled shape.
    painter.setPen(QPen(ink, 10, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF mouth(face.center().x() - 60, face.center().y() - 10, 120, 80);
    if (mood == 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // A negative span runs clockwise, so from three o'clock this takes the lower half of the
        // ellipse.
        painter.drawChord(mouth, 0, -180 * 16);
    } else if (mood == 3) {
        painter.drawEllipse(QPointF(face.center().x(), face.center().y() + 45), 18, 22);
    } else {
        painter.drawArc(mouth, -20 * 16, -140 * 16);
    }
    return image;
}

// The package's stickers side by side, as the store shows a package.
QImage sheet(const std::function<QImage(int)> &sticker)
{
    constexpr int kCell = 128;
    QImage image(kCell * 4, kCell, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int n = 1; n <= 4; ++n)
        painter.drawImage(QRectF((n - 1) * kCell, 0, kCell, kCell), sticker(n));
    return image;
}

// A wide slide of the package: its stickers over a band of colour.
QImage stickerSlide(const std::function<QImage(int)> &sticker, const QColor &from, const QColor &to)
{
    // The last sticker starts at 90 + 3 x 270 = 900 and ends at 1140, inside the 1200 pixels of
    // the band; a fifth would not fit.
    QImage image = band(1200, 400, from, to);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int n = 1; n <= 4; ++n)
        painter.drawImage(QRectF(90 + (n - 1) * 270, 80, 240, 240), sticker(n));
    return image;
}

// A chat background: a pale ground under a pattern, eight of them in two palettes.
QImage background(int number, int side)
{
    static const QColor grounds[] = {QColor(0xe3, 0xef, 0xf7), QColor(0xf6, 0xec, 0xdc), QColor(0xe6, 0xf2, 0xe4),
                                     QColor(0xf1, 0xe5, 0xf3)};
    const QColor ground = grounds[(number - 1) % 4];
    const QColor mark = ground.darker(number > 4 ? 125 : 112);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    antialiased(painter).setBrush(mark);
    // All measures derive from the side, so the thumbnail shows the same pattern as the full
    // picture: a step of 15 pixels at 180, of 60 at 720.
    const qreal step = side / 12.0;
    // Thirteen rows and columns carry the pattern up to the far edges; what lies beyond is
    // clipped. Odd rows shift by half a step.
    for (int row = 0; row <= 12; ++row) {
        for (int column = 0; column <= 12; ++column) {
            const QPointF at(column * step + (row % 2) * step / 2, row * step);
            switch ((number - 1) % 4) {
            case 0:
                painter.drawEllipse(at, step * 0.12, step * 0.12);
                break;
            case 1:
                painter.drawRect(QRectF(at, QSizeF(step * 0.5, step * 0.08)));
                break;
            case 2:
                triangle(painter, QRectF(at, QSizeF(step * 0.3, step * 0.3)));
                break;
            default:
                heart(painter, QRectF(at, QSizeF(step * 0.3, step * 0.3)));
                break;
            }
        }
    }
    return image;
}

QImage scaledTo(const QImage &image, int width)
{
    return image.scaledToWidth(width, Qt::SmoothTransformation);
}

// Drawers by name; "<prefix>_<n>" and "background_<n>" names are read by `draw`.
const QHash<QString, std::function<QImage()>> &namedPictures()
{
    static const QHash<QString, std::function<QImage()>> table{
        {QStringLiteral("group.png"), [] { return avatar(QColor(0x7e, 0x57, 0xc2), QColor(0x4a, 0x2f, 0x8f), groupGlyph); }},
        {QStringLiteral("news.png"), [] { return avatar(QColor(0x42, 0xa5, 0xf5), QColor(0x15, 0x65, 0xc0), newsGlyph); }},
        {QStringLiteral("tips.png"), [] { return avatar(QColor(0xff, 0xb3, 0x00), QColor(0xef, 0x6c, 0x00), tipsGlyph); }},
        {QStringLiteral("travel.png"), [] { return avatar(QColor(0x26, 0xc6, 0xda), QColor(0x00, 0x83, 0x8f), travelGlyph); }},
        {QStringLiteral("helper.png"), [] { return avatar(QColor(0x66, 0xbb, 0x6a), QColor(0x2e, 0x7d, 0x32), helperGlyph); }},
        {QStringLiteral("support.png"), [] { return avatar(QColor(0x5c, 0x6b, 0xc0), QColor(0x28, 0x35, 0x93), supportGlyph); }},
        {QStringLiteral("post.jpg"), [] { return landscape(kPhotoWidth, kPhotoHeight, 0); }},
        {QStringLiteral("post_thumb.jpg"), [] { return scaledTo(landscape(kPhotoWidth, kPhotoHeight, 0), kPhotoThumbnailWidth); }},
        {QStringLiteral("banner.png"), [] { return band(1200, 300, QColor(0x15, 0x65, 0xc0), QColor(0x00, 0x96, 0x88)); }},
        {QStringLiteral("category.png"), [] { return band(1200, 300, QColor(0x8e, 0x24, 0xaa), QColor(0x3f, 0x51, 0xb5)); }},
        {QStringLiteral("sticker_banner.png"), [] { return band(1080, 360, QColor(0xf5, 0x7c, 0x00), QColor(0xd8, 0x1b, 0x60)); }},
        {QStringLiteral("slide1.png"), [] { return landscape(1200, 400, 1); }},
        {QStringLiteral("slide2.png"), [] { return landscape(1200, 400, 2); }},
        {QStringLiteral("slide3.png"), [] { return landscape(1200, 400, 0); }},
        {QStringLiteral("shapes_sheet.png"), [] { return sheet(shapeSticker); }},
        {QStringLiteral("faces_sheet.png"), [] { return sheet(faceSticker); }},
        {QStringLiteral("shapes_slide.png"),
         [] { return stickerSlide(shapeSticker, QColor(0x00, 0x89, 0x7b), QColor(0x1e, 0x88, 0xe5)); }},
        {QStringLiteral("faces_slide.png"),
         [] { return stickerSlide(faceSticker, QColor(0xab, 0x47, 0xbc), QColor(0xec, 0x40, 0x7a)); }},
    };
    return table;
}

} // namespace

namespace DemoPictures {

QImage draw(const QString &name)
{
    // Fixed names go first because some contain an underscore: "post_thumb.jpg" would fail below
    // as a numbered name. The extension is part of the key here, while the numbered names ignore
    // it.
    const auto named = namedPictures().constFind(name);
    if (named != namedPictures().constEnd())
        return (*named)();
    // "shapes_2.png", "faces_3_t.png", "background_5.jpg", "background_5_t.jpg".
    const QStringList parts = name.section(QLatin1Char('.'), 0, 0).split(QLatin1Char('_'));
    bool numbered = false;
    // Without an underscore `value(1)` is an empty string, which is no number, so the name is
    // refused. "background_5_t.jpg" splits into "background", "5" and "t".
    const int number = parts.value(1).toInt(&numbered);
    const bool thumbnail = parts.size() == 3 && parts.at(2) == QLatin1String("t");
    // The lower bound keeps the drawers' `(number - 1) % 4` from going negative; 8 is the limit
    // for backgrounds, and stickers are held to 4 further down.
    if (!numbered || number < 1 || number > 8 || (parts.size() == 3 && !thumbnail) || parts.size() > 3)
        return QImage();
    if (parts.at(0) == QLatin1String("background"))
        return background(number, thumbnail ? kBackgroundThumbnailSide : kBackgroundSide);
    // An unknown prefix leaves the function empty, which the next test catches before it could be
    // called.
    const std::function<QImage(int)> sticker = parts.at(0) == QLatin1String("shapes") ? shapeSticker
            : parts.at(0) == QLatin1String("faces")                                  ? faceSticker
                                                                                     : nullptr;
    if (!sticker || number > 4)
        return QImage();
    const QImage image = sticker(number);
    // Stickers have fixed pen widths, so a thumbnail is the full-size sticker scaled down rather
    // than one drawn small.
    return thumbnail ? scaledTo(image, kStickerThumbnailSide) : image;
}

// Stops at the first failure and leaves the files already written in place. `error` is written
// only on failure and must point to a string; it holds the folder when that cannot be created.
bool drawAll(const QString &folder, const QStringList &names, QString *error)
{
    // Creates missing parents as well, and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        *error = folder;
        return false;
    }
    for (const QString &name : names) {
        const QImage image = draw(name);
        // Any name without a lower-case ".jpg" ending is saved as PNG, with -1 asking for Qt's
        // default quality.
        const bool jpeg = name.endsWith(QLatin1String(".jpg"));
        if (image.isNull()
            || !image.save(folder + QLatin1Char('/') + name, jpeg ? "JPEG" : "PNG", jpeg ? kJpegQuality : -1)) {
            *error = name;
            return false;
        }
    }
    return true;
}

} // namespace DemoPictures
