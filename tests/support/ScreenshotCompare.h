#pragma once

#include "support/WidgetPixels.h"
#include "support/XvfbRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// Screenshots of widgets compared with reference pictures committed beside a test, with a
// small allowance for font rendering. The pictures are taken on a real X server in a child of
// the test (`XvfbRun`); the child's mode comes from an environment variable the test names:
// unset in the parent, "compare" in the child it starts, "update" when a developer runs the
// child by hand to write the references anew. Header only, for the tests that link the
// interface; test thread.
class ScreenshotCompare
{
public:
    // `variable` names the mode; `references` is the folder of the pictures.
    ScreenshotCompare(const char *variable, const QString &references)
        : m_variable(variable)
        , m_references(references)
        , m_mode(qgetenv(variable))
    {
    }

    // Whether this process is the child that takes the pictures.
    bool isChild() const { return !m_mode.isEmpty(); }

    // In the parent: runs `testFunction` of this executable again under xvfb-run on a
    // 1280x800 screen at 96 dpi and returns its output when it failed, else an empty text.
    QString runChild(const QString &testFunction) const
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment variables;
        variables.insert(QLatin1String(m_variable), QStringLiteral("compare"));
        if (!XvfbRun::start(child, QStringLiteral("-screen 0 1280x800x24 -dpi 96"),
                            QCoreApplication::applicationFilePath(), {testFunction}, variables))
            return QStringLiteral("xvfb-run is missing: run tools/setup/setup.sh");
        if (!child.waitForFinished(kChildTimeoutMs))
            return QStringLiteral("the screenshot child did not finish");
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return output.isEmpty() ? QStringLiteral("the screenshot child failed") : output;
        return QString();
    }

    // In the child: compares a window's grabbed picture with the reference `name` (or
    // writes it when updating). A differing shot is saved in the temporary folder. Glyph
    // edges may round differently; a moved or changed text differs far more.
    void check(const QImage &grabbed, const QString &name)
    {
        const QImage shot = grabbed.convertToFormat(QImage::Format_RGB32);
        const QString path = m_references + QLatin1Char('/') + name + QStringLiteral(".png");
        if (m_mode == "update") {
            QDir().mkpath(m_references);
            if (!shot.save(path))
                m_mismatches << name + QStringLiteral(" (not written)");
            return;
        }
        const QImage reference = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (reference.size() != shot.size()
            || WidgetPixels::differingPixels(shot, reference) > shot.width() * shot.height() / 1000) {
            shot.save(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".png"));
            m_mismatches << name;
        }
    }

    // The names whose shots differed, and the failure message naming them.
    QStringList mismatches() const { return m_mismatches; }
    QString mismatchReport() const
    {
        return QStringLiteral("differ (shots in %1): %2").arg(QDir::tempPath(), m_mismatches.join(QLatin1String(", ")));
    }

private:
    static constexpr int kChildTimeoutMs = 120000;

    const char *m_variable;
    QString m_references;
    QByteArray m_mode;
    QStringList m_mismatches;
};
