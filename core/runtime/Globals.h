#pragma once

#include <QString>

class MainSettings;

// Process-wide session values (user, token, hash method, language, version, the chat
// domains) and the one shared preferences record. Set on the core or GUI thread and
// read from both: every value sits behind a lock and getters return copies.
namespace Globals {

QString userName();
void setUserName(const QString &value);
QString token();
void setToken(const QString &value);
QString hashMethod();
void setHashMethod(const QString &value);
QString language();
void setLanguage(const QString &value);
QString appVersion();
void setAppVersion(const QString &value);
// How the client names itself to the servers: the platform word "lin", "_" and the version.
QString clientVersionText();

// The domain of one-to-one addresses and of group rooms, from the chat-server record the
// messaging client was last configured with; empty until then.
QString chatDomain();
void setChatDomain(const QString &value);
QString groupDomain();
void setGroupDomain(const QString &value);

// A copy of the shared preferences, taken under the record's lock.
MainSettings mainSettings();
// The shared preferences themselves; each accessor of the record locks, so both threads
// may read and change it in place.
MainSettings *mainSettingsInstance();

} // namespace Globals
