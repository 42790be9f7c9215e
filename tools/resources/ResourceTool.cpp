// Build-time maker of the interface's pictures; not part of the program.
//
//   kelvani-resource-tool icons FONT LIST OUTDIR
//       draws every glyph named in LIST (lines "file codepoint pixels colour") from the icon
//       font FONT into OUTDIR/file, centred on a transparent square.
//   kelvani-resource-tool night-theme VARIABLES OUTFILE
//       writes the night theme: a byte-order mark, the line "Image=" with the night chat
//       background (a JPEG the tool draws) in Base64, then the lines of VARIABLES.

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kNightWidth = 1919;
constexpr int kNightHeight = 1920;
constexpr int kNightQuality = 60;
constexpr int kNightStars = 900;
// The same picture on every build.
constexpr quint32 kNightSeed = 21;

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
        if (fields.size() != 4 || !codeOk || !sizeOk || pixels <= 0 || !colour.isValid())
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

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("icons"))
        return renderIcons(arguments.at(2), arguments.at(3), arguments.at(4));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("night-theme"))
        return writeNightTheme(arguments.at(2), arguments.at(3));
    return fail(QStringLiteral("usage: icons FONT LIST OUTDIR | night-theme VARIABLES OUTFILE"));
}
