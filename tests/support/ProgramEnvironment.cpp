/*
 * Prepares the environment a child process is started with: inHome builds it, fakeClock adds the
 * libfaketime settings to that same object, and moveClock later rewrites the file they name to
 * shift the child's clock.
 */
#include "support/ProgramEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

const QString kFakeTimeLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1");

} // namespace

QProcessEnvironment ProgramEnvironment::inHome(const QString &home, const QString &webApiUrl,
                                               const QString &chatCertificate)
{
    QDir().mkpath(home);
    // Starts from the inherited variables so that PATH and the like survive; the inserts below
    // replace inherited values of the same names.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("KELVANI_WEBAPI_URL"), webApiUrl);
    environment.insert(QStringLiteral("KELVANI_CHAT_SERVER_CERT"), chatCertificate);
    return environment;
}

void ProgramEnvironment::fakeClock(QProcessEnvironment *environment, const QString &clockFile)
{
    // Replaces an inherited LD_PRELOAD instead of extending it.
    environment->insert(QStringLiteral("LD_PRELOAD"), kFakeTimeLibrary);
    environment->insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), clockFile);
    environment->insert(QStringLiteral("FAKETIME_CACHE_DURATION"), QStringLiteral("1"));
    environment->insert(QStringLiteral("DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
}

bool ProgramEnvironment::canFakeClock()
{
    return QFile::exists(kFakeTimeLibrary);
}

bool ProgramEnvironment::moveClock(const QString &clockFile, const QByteArray &offset)
{
    QFile file(clockFile);
    // The newline counts: "+14h" is 4 bytes, so write must report 5.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(offset + '\n') == offset.size() + 1;
}
