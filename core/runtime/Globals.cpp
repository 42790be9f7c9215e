#include "runtime/Globals.h"

#include "network/ServiceEndpoints.h"
#include "runtime/MainSettings.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

namespace {

// Written rarely (once after loading, once at start for the version), read on every request.
struct SessionValues {
    QReadWriteLock lock;
    QString userName;
    QString token;
    QString hashMethod;
    QString language;
    QString appVersion;
};

SessionValues &session()
{
    static SessionValues values;
    return values;
}

QString read(QString SessionValues::*field)
{
    SessionValues &values = session();
    QReadLocker locker(&values.lock);
    return values.*field;
}

void write(QString SessionValues::*field, const QString &value)
{
    SessionValues &values = session();
    QWriteLocker locker(&values.lock);
    values.*field = value;
}

} // namespace

namespace Globals {

QString userName() { return read(&SessionValues::userName); }
void setUserName(const QString &value) { write(&SessionValues::userName, value); }
QString token() { return read(&SessionValues::token); }
void setToken(const QString &value) { write(&SessionValues::token, value); }
QString hashMethod() { return read(&SessionValues::hashMethod); }
void setHashMethod(const QString &value) { write(&SessionValues::hashMethod, value); }
QString language() { return read(&SessionValues::language); }
void setLanguage(const QString &value) { write(&SessionValues::language, value); }
QString appVersion() { return read(&SessionValues::appVersion); }
void setAppVersion(const QString &value) { write(&SessionValues::appVersion, value); }

// The addresses in use, overrides applied: asking here or there gives the same answer.
QString webServiceBaseUrl() { return ServiceEndpoints::webApiBaseUrl(); }
QString stickerServiceBaseUrl() { return ServiceEndpoints::stickerBaseUrl(); }

MainSettings *mainSettingsInstance()
{
    static MainSettings settings;
    return &settings;
}

MainSettings mainSettings()
{
    return *mainSettingsInstance();
}

} // namespace Globals
