/*
 * Takes a grabbed picture and either writes it as the reference PNG or compares it with the one on
 * disk, depending on the mode read from an environment variable at construction. The parent
 * process calls runChild, which starts the same executable again with that variable set to
 * compare. In that process check runs per picture and gathers the failing names for
 * mismatchReport.
 */
#include "support/ScreenshotCompare.h"

#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {
// Per channel on the 0 to 255 scale: 100 against 108 counts as equal, 100 against 109 as
// different.
const int kChannelTolerance = 8;
const int kChildTimeoutMs = 120000;
// Glyph edges may round differently; a moved or changed text differs far more.
const int kAllowedPerMille = 1;
} // namespace

// Loops over the size of a, so b must be at least as large; check compares the sizes first. Alpha
// is ignored.
int ScreenshotCompare::differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (qAbs(qRed(p) - qRed(q)) > kChannelTolerance || qAbs(qGreen(p) - qGreen(q)) > kChannelTolerance
                || qAbs(qBlue(p) - qBlue(q)) > kChannelTolerance)
                ++count;
        }
    }
    return count;
}

ScreenshotCompare::ScreenshotCompare(const char *variable, const QString &references)
    : m_variable(variable)
    , m_references(references)
    , m_mode(qgetenv(variable))
{
}

QString ScreenshotCompare::runChild(const QString &testFunction) const
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment variables;
    variables.insert(QLatin1String(m_variable), QStringLiteral("compare"));
    if (!XvfbRun::start(child, QStringLiteral("-screen 0 1280x800x24 -dpi 96"), QCoreApplication::applicationFilePath(),
                        {testFunction}, variables))
        return QStringLiteral("xvfb-run is missing: run tools/setup/setup.sh");
    if (!child.waitForFinished(kChildTimeoutMs))
        return QStringLiteral("the screenshot child did not finish");
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the screenshot child failed") : output;
    return QString();
}

void ScreenshotCompare::check(const QImage &grabbed, const QString &name)
{
    const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
    const QString path = m_references + QLatin1Char('/') + name + QStringLiteral(".png");
    if (m_mode == "update") {
        QDir().mkpath(m_references);
        if (!shot.save(path))
            m_mismatches << name + QStringLiteral(" (not written)");
        return;
    }
    // A missing or unreadable file gives a null image of size 0x0, so a non-empty shot is reported
    // as a mismatch.
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    // A 1280x800 shot has 1,024,000 pixels, so 1024 may differ and 1025 fail; below 1000 pixels
    // the division gives 0 and none may.
    if (reference.size() != shot.size()
        || differingPixels(shot, reference) > shot.width() * shot.height() * kAllowedPerMille / 1000) {
        shot.save(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".png"));
        m_mismatches << name;
    }
}

QString ScreenshotCompare::mismatchReport() const
{
    return QStringLiteral("differ (shots in %1): %2").arg(QDir::tempPath(), m_mismatches.join(QLatin1String(", ")));
}
