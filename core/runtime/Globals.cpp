/*
 * Keeps the session's texts in one locked structure and hands them out by copy. The public getters
 * and setters are one-line calls to read and write, which take a pointer to the member they are to
 * touch, so the locking is written only there. A text reads as empty until it is set. The
 * preferences record is a separate static object and is not covered by this lock.
 */
#include "runtime/Globals.h"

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
    QString chatDomain;
    QString groupDomain;
};

SessionValues &session()
{
    static SessionValues values;
    return values;
}

// The returned copy is made before the locker goes out of scope, so a later write cannot change
// it.
QString read(QString SessionValues::*field)
{
    SessionValues &values = session();
    QReadLocker locker(&values.lock);
    return values.*field;
}

// The lock covers one field per call; two setters in a row can be seen half done by a reader in
// between.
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
// Gives just "lin_" while no version has been set.
QString clientVersionText() { return QStringLiteral("lin_") + appVersion(); }

QString chatDomain() { return read(&SessionValues::chatDomain); }
void setChatDomain(const QString &value) { write(&SessionValues::chatDomain, value); }
QString groupDomain() { return read(&SessionValues::groupDomain); }
void setGroupDomain(const QString &value) { write(&SessionValues::groupDomain, value); }

// Created on the first call and kept until the process ends; callers must not delete it.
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
