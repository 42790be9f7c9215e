#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Running a program on a private X server of its own, for the tests that need a real screen
// (DPI, pictures as an X client paints them). Test thread.
namespace XvfbRun {

// Starts `program` with `arguments` through tools/test/xvfb-run.sh (a server on a display
// number of its own choosing, safe beside other tests) with the X server's `screen` options
// ("-screen 0 1280x800x24 -dpi 144"), on Qt's X platform, with `variables` added to this
// process's environment. False, with the child not started, when Xvfb or xauth is missing.
bool start(QProcess &child, const QString &screen, const QString &program, const QStringList &arguments,
           const QProcessEnvironment &variables = QProcessEnvironment());

} // namespace XvfbRun
