/*
 * Launches a program through bash and the virtual X server script, once the needed tools are
 * found.
 */
#include "support/XvfbRun.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace XvfbRun {

bool start(QProcess &child, const QString &screen, const QString &program, const QStringList &arguments,
           const QProcessEnvironment &variables)
{
    const QString script = QStringLiteral(KELVANI_XVFB_RUN);
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xauth")).isEmpty() || !QFileInfo::exists(script))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variables);
    // Inserted after the caller's variables, since a later insert replaces an earlier value: xcb
    // wins over any platform named there.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("bash"), QStringList{script, screen, program} + arguments);
    return true;
}

} // namespace XvfbRun
