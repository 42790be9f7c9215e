#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Running a program on a private X server of its own, for the tests that need a real screen
// (DPI, pictures as an X client paints them). Test thread.
namespace XvfbRun {

// Starts `program` with `arguments` under `xvfb-run -a` with the X server's `screen`
// options ("-screen 0 1280x800x24 -dpi 144"), on Qt's X platform, with `variables` added to
// this process's environment. False, with the child not started, when xvfb-run is missing.
bool start(QProcess &child, const QString &screen, const QString &program, const QStringList &arguments,
           const QProcessEnvironment &variables = QProcessEnvironment());

} // namespace XvfbRun
