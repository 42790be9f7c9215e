#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Screenshots of widgets compared with reference pictures committed beside a test, with a
// small allowance for font rendering. The pictures are taken on a real X server in a child of
// the test (`XvfbRun`); the child's mode comes from an environment variable the test names:
// unset in the parent, "compare" in the child it starts, "update" when a developer runs the
// child by hand to write the references anew. Test thread.
class ScreenshotCompare
{
public:
    // Pixels whose colour channels differ by more than 8.
    static int differingPixels(const QImage &a, const QImage &b);

    // `variable` names the mode; `references` is the folder of the pictures.
    ScreenshotCompare(const char *variable, const QString &references);

    // Whether this process is the child that takes the pictures.
    bool isChild() const { return !m_mode.isEmpty(); }
    // In the parent: runs `testFunction` of this executable again under xvfb-run on a
    // 1280x800 screen at 96 dpi and returns its output when it failed, else an empty text.
    QString runChild(const QString &testFunction) const;

    // In the child: compares a window's grabbed picture with the reference `name` (or
    // writes it when updating). A differing shot is saved in the temporary folder.
    void check(const QImage &grabbed, const QString &name);
    // The names whose shots differed, for the test's failure message.
    QStringList mismatches() const { return m_mismatches; }
    QString mismatchReport() const;

private:
    const char *m_variable;
    QString m_references;
    QByteArray m_mode;
    QStringList m_mismatches;
};
