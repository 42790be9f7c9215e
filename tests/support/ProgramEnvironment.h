#pragma once

#include <QProcessEnvironment>
#include <QString>

// The environment of one of the program's processes a test starts (the desktop program, or
// the program's own core in kelvani-soakclient): a home folder of its own, its data, settings
// and cache inside it, the test web API and the chat server's certificate. Test thread.
class ProgramEnvironment
{
public:
    // This process's environment with `home` (made when missing) as the home folder, its
    // XDG data, settings and cache folders below it, the web API at `webApiUrl` and the chat
    // server's certificate in the DER file `chatCertificate`.
    static QProcessEnvironment inHome(const QString &home, const QString &webApiUrl, const QString &chatCertificate);
    // The wall clock libfaketime gives the process: the offset written in `clockFile` ("+14h",
    // "+0"), read again each second; the monotonic clock, which the timers and the clock-jump
    // detector run on, stays the real one.
    static void fakeClock(QProcessEnvironment *environment, const QString &clockFile);
    // Whether libfaketime is installed.
    static bool canFakeClock();
    // Writes `offset` into the clock file; false when it could not be written.
    static bool moveClock(const QString &clockFile, const QByteArray &offset);
};
