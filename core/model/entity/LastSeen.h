#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// When a user was last seen.
class LastSeen
{
public:
    QString userId() const { return m_userId; }
    void setUserId(const QString &userId) { m_userId = userId; }
    QDateTime dateTime() const { return m_dateTime; }
    void setDateTime(const QDateTime &dateTime) { m_dateTime = dateTime; }

private:
    QString m_userId;
    QDateTime m_dateTime;
};

Q_DECLARE_METATYPE(LastSeen)
