#pragma once

#include <QMetaType>
#include <QString>

// The signed-in user's name, hash method and token, for the interface and for the poll
// manager, which authenticates its own web requests with them.
class UISetting
{
public:
    UISetting() = default;
    UISetting(const QString &userName, const QString &hashMethod, const QString &token)
        : m_userName(userName), m_hashMethod(hashMethod), m_token(token) {}

    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    QString hashMethod() const { return m_hashMethod; }
    void setHashMethod(const QString &hashMethod) { m_hashMethod = hashMethod; }
    QString token() const { return m_token; }
    void setToken(const QString &token) { m_token = token; }

private:
    QString m_userName;
    QString m_hashMethod;
    QString m_token;
};

Q_DECLARE_METATYPE(UISetting)
