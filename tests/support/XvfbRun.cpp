#include "support/XvfbRun.h"

#include <QStandardPaths>

namespace XvfbRun {

bool start(QProcess &child, const QString &screen, const QString &program, const QStringList &arguments,
           const QProcessEnvironment &variables)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variables);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.start(xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral("-s"), screen, program} + arguments);
    return true;
}

} // namespace XvfbRun
