#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// When a user was last seen, and whether the user is online as far as the chat server's
// presence tells.
class LastSeen
{
public:
    // Unknown: no presence of the user came on this session (the server shares none, say).
    enum class Presence { Unknown, Online, Offline };

    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }
    Presence presence() const { return m_presence; }
    void setPresence(Presence presence) { m_presence = presence; }

private:
    QString m_userId;
    QDateTime m_dateTime;
    Presence m_presence = Presence::Unknown;
};

Q_DECLARE_METATYPE(LastSeen)
