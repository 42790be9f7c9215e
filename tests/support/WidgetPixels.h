#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>

// Pixel checks of the interface's tests: what a widget paints, compared colour by colour.
// Header only, for the tests that link the interface.
namespace WidgetPixels {

// The widget's own painting and its children's over a transparent ground: no window
// background, so a pixel shows exactly what the widget drew there.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A picture of one colour.
inline QImage solid(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The picture as a PNG file's bytes, as a server would serve it.
inline QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour at that opacity.
inline QColor atOpacity(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Equal within the rounding a premultiplied image brings to translucent pixels.
inline bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

// Pixels that differ by more than a rounding step in any channel; a screenshot against its
// reference allows glyph edges that much.
inline int differingPixels(const QImage &a, const QImage &b, int step = 8)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > step || qAbs(qGreen(p) - qGreen(q)) > step || qAbs(qBlue(p) - qBlue(q)) > step)
                ++count;
        }
    }
    return count;
}

// The bounds, inside area, of the pixels that differ clearly from the colour at the area's
// top-left corner: where a text or a mark is drawn on a plain ground. Empty when nothing is.
inline QRect inkBounds(const QImage &shot, const QRect &within)
{
    const QRect area = within.intersected(shot.rect());
    if (area.isEmpty())
        return QRect();
    const QColor background = shot.pixelColor(area.topLeft());
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int difference = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                                   + qAbs(c.blue() - background.blue());
            if (difference > 60)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// "#aarrggbb", for messages and exact comparisons.
inline QString argb(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The picture as the bytes of a file in that format, to serve or to store.
inline QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One line of text in the font, black on white, as a reader sees it.
inline QImage textLine(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(2, 2 + metrics.ascent(), text);
    return image;
}

// Whether the font draws the ASCII digits as the Persian ones (U+06F0..U+06F9), as the
// Persian interface's cuts do.
inline bool drawsPersianDigits(const QFont &font)
{
    const QString ascii = QStringLiteral("0123456789");
    QString persian;
    for (int digit = 0; digit < 10; ++digit)
        persian += QChar(0x06F0 + digit);
    return textLine(font, ascii) == textLine(font, persian);
}

} // namespace WidgetPixels
