/*
 * Draws a striped test picture, judges whether a rendered image is a round crop of a reference
 * picture, and reruns one test function of the running program under another scale factor. The
 * rerun starts the same executable as a child with the scale variable set, and runsAtHighRatio
 * looks for that same variable, so a test can tell which of the two processes it is in. The circle
 * check compares colours through near, channel by channel.
 */
#include "MediaTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>

namespace MediaTestSupport {

QImage stripes(const QSize &size)
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QImage image(size, QImage::Format_ARGB32);
    for (int x = 0; x < size.width(); ++x) {
        // Since x stays below the width, the index stays within 0 to 3. Integer division makes the
        // stripes uneven when the width is no multiple of 4: at 10 pixels they are 3, 2, 3 and 2
        // wide.
        const QColor color = colors[x * 4 / size.width()];
        for (int y = 0; y < size.height(); ++y)
            image.setPixelColor(x, y, color);
    }
    return image;
}

namespace {

const char kRatioVariable[] = "QT_SCALE_FACTOR";

} // namespace

bool runsAtHighRatio()
{
    return qEnvironmentVariableIsSet(kRatioVariable);
}

bool passesAtRatio(const QString &function, double ratio, QString *output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRatioVariable), QString::number(ratio));
    // Folders of its own: the databases this process holds open stay out of its way.
    QTemporaryDir home;
    for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.path() + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        environment.insert(QLatin1String(folder), path);
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    const bool finished = child.waitForFinished(120000);
    *output = QString::fromLocal8Bit(child.readAll());
    // A child that fails to start or runs past two minutes counts as failed, as does a crash,
    // whose exit code means nothing. QtTest exits with 0 only when no test failed.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

bool isCircleOf(const QImage &actual, const QImage &reference, QString *why)
{
    // A null image is 0 x 0 and would pass as a square, hence the separate test.
    if (actual.width() != actual.height() || actual.isNull()) {
        *why = QStringLiteral("not a square: %1x%2").arg(actual.width()).arg(actual.height());
        return false;
    }
    const int side = actual.width();
    const QImage expected = reference.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double radius = side / 2.0;
    // Edges of the circle and of the picture's colour areas are smoothed: judged only
    // away from them.
    const double margin = 2.5;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Measured from the pixel's centre. With a side of 40, pixels beyond 22.5 must be
            // fully transparent, those within 17.5 are compared by colour, and the ring between is
            // not judged.
            const double distance = qSqrt(qPow(x + 0.5 - radius, 2) + qPow(y + 0.5 - radius, 2));
            const QColor pixel = actual.pixelColor(x, y);
            if (distance > radius + margin && pixel.alpha() != 0) {
                *why = QStringLiteral("(%1, %2) outside the circle is not transparent").arg(x).arg(y);
                return false;
            }
            if (distance < radius - margin) {
                // Differing colours two pixels to either side mean a stripe edge is close, so the
                // pixel is skipped. The clamping keeps both samples inside the image.
                const QColor left = expected.pixelColor(qMax(0, x - 2), y);
                const QColor right = expected.pixelColor(qMin(side - 1, x + 2), y);
                if (!near(left, right))
                    continue;
                if (!near(pixel, expected.pixelColor(x, y), 24)) {
                    *why = QStringLiteral("(%1, %2) is %3, expected %4")
                                   .arg(x).arg(y).arg(pixel.name(QColor::HexArgb),
                                                      expected.pixelColor(x, y).name(QColor::HexArgb));
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace MediaTestSupport
