#pragma once

#include "support/WidgetPixels.h"
#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>

// Screenshots compared with pictures committed beside a test. The test function runs again
// in a child of the test executable under xvfb-run, with a variable of the test's own set to
// "compare"; run that child by hand with the variable set to "update" to write the
// references anew. Header only, for the tests that link the interface.
namespace ScreenshotReference {

// The mode the variable gives: empty in the parent, "compare" or "update" in a child.
inline QByteArray mode(const char *variable)
{
    return qgetenv(variable);
}

// A home and XDG folders of their own inside `home`, for a child that must find nothing
// another run left behind.
inline QProcessEnvironment freshHome(const QString &home)
{
    QProcessEnvironment variables;
    for (const char *folder : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(path);
        variables.insert(QLatin1String(folder), path);
    }
    return variables;
}

// Runs testFunction in the child on an X server of `screen` (xvfb-run's server arguments),
// the variable set to `value` and `extra` added; empty when it passed, else why not.
inline QString runChild(const char *variable, const QString &testFunction,
                        const QString &screen = QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                        const QString &value = QStringLiteral("compare"),
                        const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment variables = extra;
    variables.insert(QLatin1String(variable), value);
    if (!XvfbRun::start(child, screen, QCoreApplication::applicationFilePath(), {testFunction}, variables))
        return QStringLiteral("xvfb-run is missing: run tools/setup/setup.sh");
    if (!child.waitForFinished(120000))
        return QStringLiteral("the screenshot child did not finish");
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("the screenshot child failed") : output;
    return QString();
}

// Writes the shot as the reference (update), or compares it with the reference allowing
// glyph edges a little rounding; a mismatching shot is kept in the temporary folder.
inline bool matches(const QImage &shot, const QString &folder, const QString &name, bool update)
{
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (update)
        return picture.save(path);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (reference.size() == picture.size()
        && WidgetPixels::differingPixels(picture, reference) <= picture.width() * picture.height() / 1000)
        return true;
    picture.save(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".png"));
    return false;
}

} // namespace ScreenshotReference
