// Build-time maker of the interface's pictures; not part of the program.
//
//   kelvani-resource-tool icons FONT LIST OUTDIR
//       draws every glyph named in LIST (lines "file codepoint pixels colour [mirrored]")
//       from the icon font FONT into OUTDIR/file, centred on a transparent square; "mirrored"
//       flips it left to right, for the right-to-left interface.
//   kelvani-resource-tool night-theme VARIABLES OUTFILE
//       writes the night theme: a byte-order mark, the line "Image=" with the night chat
//       background (a JPEG the tool draws) in Base64, then the lines of VARIABLES.
//   kelvani-resource-tool welcome-background OUTFILE
//       draws the sign-in pages' 720 x 480 background: a pale blue wash with soft rings in
//       the corners, leaving the middle column plain for the form.
//   kelvani-resource-tool welcome-header OUTFILE
//       draws the welcome page's 1920 x 500 header: a blue band fading to white at its
//       foot, with two speech bubbles on the band's middle.
//   kelvani-resource-tool chat-background OUTFILE
//       draws the default chat background: a 1280 x 1280 pale grey-green ground under a
//       staggered grid of faint dots, so a crop of any size looks alike.
//   kelvani-resource-tool emoji-sheet FONT TEXTS SHEET SHEETS OUTFILE
//       draws sprite sheet SHEET (1 to SHEETS) of the emoji listed in TEXTS (one emoji a line,
//       its code points in hexadecimal, in table order) from the colour emoji font FONT and
//       writes it as a lossless WebP: 32 sprites of 72 x 72 px a row, 512 a sheet, as many
//       rows as the sheet's emoji need. Fails when an emoji is not one glyph of the font, or
//       when the list does not fill exactly SHEETS sheets.
//   kelvani-resource-tool demo-pictures OUTDIR NAME...
//       draws the named pictures of the local stack's demo content into OUTDIR (DemoPictures).

#include "DemoPictures.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QtMath>
#include <QTextLayout>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kNightWidth = 1919;
constexpr int kNightHeight = 1920;
constexpr int kNightQuality = 60;
constexpr int kNightStars = 900;
// The same picture on every build.
constexpr quint32 kNightSeed = 21;

// The sprite sheets' layout, which the emoji caches read back.
constexpr int kSpriteSize = 72;
constexpr int kSheetColumns = 32;
constexpr int kSpritesPerSheet = 512;
// The colour font's bitmaps are drawn at their own strike and scaled down from there.
constexpr int kEmojiFontPixels = 109;
constexpr int kLosslessWebp = 100;

int fail(const QString &message)
{
    std::fprintf(stderr, "kelvani-resource-tool: %s\n", qPrintable(message));
    return 1;
}

int renderIcons(const QString &fontPath, const QString &listPath, const QString &outDir)
{
    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    if (fontId < 0)
        return fail(QStringLiteral("cannot load %1").arg(fontPath));
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1").arg(listPath));
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool codeOk = false;
        bool sizeOk = false;
        const uint code = fields.value(1).toUInt(&codeOk, 16);
        const int pixels = fields.value(2).toInt(&sizeOk);
        const QColor colour(fields.value(3));
        const bool mirrored = fields.size() == 5 && fields.at(4) == QLatin1String("mirrored");
        if ((fields.size() != 4 && !mirrored) || !codeOk || !sizeOk || pixels <= 0 || !colour.isValid())
            return fail(QStringLiteral("bad line: %1").arg(line));

        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font(family);
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&code, 1));
        painter.end();
        if (mirrored)
            image = image.mirrored(true, false);
        if (!image.save(outDir + QLatin1Char('/') + fields.at(0), "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(fields.at(0)));
    }
    return 0;
}

// A deep blue night sky with faint stars: the night theme's own chat background.
QByteArray nightBackgroundJpeg()
{
    QImage image(kNightWidth, kNightHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kNightHeight);
    sky.setColorAt(0.0, QColor(0x0f, 0x1c, 0x26));
    sky.setColorAt(1.0, QColor(0x1b, 0x2f, 0x3d));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(kNightSeed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int star = 0; star < kNightStars; ++star) {
        const int alpha = 40 + int(random.bounded(90));
        painter.setBrush(QColor(0xb6, 0xc8, 0xce, alpha));
        const qreal radius = 1.0 + random.bounded(2.0);
        painter.drawEllipse(QPointF(random.bounded(kNightWidth), random.bounded(kNightHeight)), radius,
                            radius);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", kNightQuality);
    return bytes;
}

int writeNightTheme(const QString &variablesPath, const QString &outPath)
{
    QFile variables(variablesPath);
    if (!variables.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(variablesPath));
    QByteArray body = variables.readAll();
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    out.write("\xEF\xBB\xBF");
    out.write("Image=" + nightBackgroundJpeg().toBase64() + "\n");
    out.write(body);
    return out.error() == QFileDevice::NoError ? 0 : fail(QStringLiteral("cannot write %1").arg(outPath));
}

QStringList readEmojiTexts(const QString &path, bool *ok)
{
    QStringList texts;
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream in(&file);
    while (*ok && !in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVector<uint> codePoints;
        bool fieldsOk = !fields.isEmpty();
        for (const QString &field : fields) {
            bool fieldOk = false;
            codePoints.append(field.toUInt(&fieldOk, 16));
            fieldsOk = fieldsOk && fieldOk;
        }
        *ok = fieldsOk;
        texts.append(QString::fromUcs4(codePoints.constData(), codePoints.size()));
    }
    return texts;
}

// The one glyph the font shapes the emoji into, with its box; false when the font has no
// single glyph for it (the table and the artwork would then disagree).
bool singleGlyph(const QString &text, const QFont &font, QRectF *box)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1)
        return false;
    const quint32 glyph = runs.first().glyphIndexes().first();
    *box = runs.first().rawFont().boundingRect(glyph);
    return glyph != 0 && !box->isEmpty();
}

// The emoji's glyph box scaled to fit a sprite, centred, keeping its proportions.
QImage drawSprite(const QString &text, const QFont &font, const QRectF &box)
{
    QImage glyph(qCeil(box.width()), qCeil(box.height()), QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setFont(font);
    painter.drawText(QPointF(-box.x(), -box.y()), text);
    painter.end();
    return glyph.scaled(kSpriteSize, kSpriteSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

int renderEmojiSheet(const QString &fontPath, const QString &textsPath, int sheet, int sheets,
                     const QString &outPath)
{
    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    if (fontId < 0)
        return fail(QStringLiteral("cannot load %1").arg(fontPath));
    bool ok = false;
    const QStringList texts = readEmojiTexts(textsPath, &ok);
    if (!ok)
        return fail(QStringLiteral("cannot read %1").arg(textsPath));
    if ((texts.size() + kSpritesPerSheet - 1) / kSpritesPerSheet != sheets)
        return fail(QStringLiteral("%1 emoji do not fill %2 sheets").arg(texts.size()).arg(sheets));
    QFont font(QFontDatabase::applicationFontFamilies(fontId).value(0));
    font.setPixelSize(kEmojiFontPixels);
    // Every character from the emoji font, so that its ligatures see whole sequences.
    font.setStyleStrategy(QFont::NoFontMerging);

    const int first = (sheet - 1) * kSpritesPerSheet;
    const int count = qMin(kSpritesPerSheet, int(texts.size()) - first);
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    QImage image(kSheetColumns * kSpriteSize, rows * kSpriteSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int slot = 0; slot < count; ++slot) {
        const QString &text = texts.at(first + slot);
        QRectF box;
        if (!singleGlyph(text, font, &box))
            return fail(QStringLiteral("emoji %1 is not one glyph of %2").arg(first + slot).arg(fontPath));
        const QImage sprite = drawSprite(text, font, box);
        const QPoint corner((slot % kSheetColumns) * kSpriteSize, (slot / kSheetColumns) * kSpriteSize);
        painter.drawImage(corner + QPoint((kSpriteSize - sprite.width()) / 2,
                                          (kSpriteSize - sprite.height()) / 2), sprite);
    }
    painter.end();
    if (!image.save(outPath, "WEBP", kLosslessWebp))
        return fail(QStringLiteral("cannot write %1 (is the WebP image plugin installed?)").arg(outPath));
    return 0;
}

} // namespace

int drawWelcomeBackground(const QString &outPath)
{
    constexpr int kWidth = 720;
    constexpr int kHeight = 480;
    const QColor accent(0x52, 0x7e, 0xa5);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, 0, kHeight);
    wash.setColorAt(0, QColor(0xff, 0xff, 0xff));
    wash.setColorAt(1, QColor(0xec, 0xf1, 0xf6));
    painter.fillRect(image.rect(), wash);
    // Rings centred off the picture's corners: (centre x, centre y, radius, opacity in %).
    const int rings[][4] = {{-40, -60, 170, 7}, {-40, -60, 120, 9}, {760, 520, 220, 6},
                            {760, 520, 160, 8}, {760, 520, 100, 10}, {700, -30, 90, 5}};
    painter.setBrush(Qt::NoBrush);
    for (const auto &ring : rings) {
        QColor colour = accent;
        colour.setAlphaF(ring[3] / 100.0);
        painter.setPen(QPen(colour, 18));
        painter.drawEllipse(QPoint(ring[0], ring[1]), ring[2], ring[2]);
    }
    painter.end();
    if (!image.save(outPath, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}

int drawWelcomeHeader(const QString &outPath)
{
    constexpr int kWidth = 1920;
    constexpr int kHeight = 500;
    const QColor accent(0x52, 0x7e, 0xa5);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, kHeight);
    band.setColorAt(0, accent.darker(115));
    band.setColorAt(0.8, accent.lighter(135));
    band.setColorAt(1, Qt::white);
    painter.fillRect(image.rect(), band);
    // Two overlapping speech bubbles, each a rounded body with a tail at its foot:
    // (left, top, width, height, tail at the left).
    const int bubbles[][5] = {{760, 120, 300, 180, 1}, {900, 200, 260, 150, 0}};
    painter.setPen(Qt::NoPen);
    for (const auto &bubble : bubbles) {
        const QRectF body(bubble[0], bubble[1], bubble[2], bubble[3]);
        QPainterPath path;
        path.addRoundedRect(body, 40, 40);
        const qreal tailX = bubble[4] ? body.left() + 50 : body.right() - 50;
        const qreal tipX = bubble[4] ? body.left() + 20 : body.right() - 20;
        QPolygonF tail;
        tail << QPointF(tailX - 25, body.bottom() - 10) << QPointF(tailX + 25, body.bottom() - 10)
             << QPointF(tipX, body.bottom() + 45);
        path.addPolygon(tail);
        painter.setBrush(bubble[4] ? QColor(255, 255, 255, 235) : QColor(0xdc, 0xe8, 0xf3, 235));
        painter.drawPath(path.simplified());
    }
    // Three dots of a message being written in the front bubble.
    painter.setBrush(accent);
    for (int dot = 0; dot < 3; ++dot)
        painter.drawEllipse(QPointF(990 + dot * 40, 275), 11, 11);
    painter.end();
    if (!image.save(outPath, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}

int drawChatBackground(const QString &outPath)
{
    constexpr int kSide = 1280;
    constexpr int kStep = 40;
    constexpr qreal kDotRadius = 3.0;
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(QColor(0xdf, 0xe8, 0xe2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc9, 0xd6, 0xcd));
    for (int row = 0; row * kStep < kSide + kStep; ++row) {
        // Every other row half a step along.
        const int shift = (row % 2) * kStep / 2;
        for (int x = shift; x < kSide + kStep; x += kStep)
            painter.drawEllipse(QPointF(x, row * kStep), kDotRadius, kDotRadius);
    }
    painter.end();
    if (!image.save(outPath, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(outPath));
    return 0;
}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("icons"))
        return renderIcons(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("night-theme"))
        return writeNightTheme(arguments.at(2), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("welcome-background"))
        return drawWelcomeBackground(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("welcome-header"))
        return drawWelcomeHeader(arguments.at(2));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("chat-background"))
        return drawChatBackground(arguments.at(2));
    if (arguments.size() >= 4 && arguments.at(1) == QLatin1String("demo-pictures")) {
        QString failed;
        if (!DemoPictures::drawAll(arguments.at(2), arguments.mid(3), &failed))
            return fail(QStringLiteral("cannot draw the demo picture %1").arg(failed));
        return 0;
    }
    if (arguments.size() == 7 && arguments.at(1) == QLatin1String("emoji-sheet")) {
        bool sheetOk = false;
        bool sheetsOk = false;
        const int sheet = arguments.at(4).toInt(&sheetOk);
        const int sheets = arguments.at(5).toInt(&sheetsOk);
        if (sheetOk && sheetsOk && sheet >= 1 && sheet <= sheets)
            return renderEmojiSheet(arguments.at(2), arguments.at(3), sheet, sheets, arguments.at(6));
    }
    return fail(QStringLiteral("usage: icons FONT LIST OUTDIR | night-theme VARIABLES OUTFILE"
                               " | welcome-background OUTFILE | welcome-header OUTFILE | chat-background OUTFILE"
                               " | emoji-sheet FONT TEXTS SHEET SHEETS OUTFILE | demo-pictures OUTDIR NAME..."));
}
