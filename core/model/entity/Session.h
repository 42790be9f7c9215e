#pragma once

#include "runtime/AbstractJsonable.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// One login of the signed-in account on some device, as the active-sessions list shows
// it. Never stored: it lives only between the reply and the popup that lists it.
class Session : public AbstractJsonable
{
public:
    Session();
    Session(const Session &other) = default;
    Session &operator=(const Session &other) = default;
    // Reads `json`; the result of the read is not kept (test `isEmpty`).
    explicit Session(const QJsonObject &json);
    ~Session() override = default;

    // The four texts empty, both times null, offline.
    void clear() override;
    // Empty when the id is empty.
    bool isEmpty() const override;
    // Every key as a JSON string; an unset time is written as the empty string.
    QJsonObject toJson() const override;
    // Reads every key on its own, the id from "Id" or else "ID"; true when the id is now set.
    bool fromJson(const QJsonObject &json) override;

    // The key the interface sends to terminate the session.
    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    QString model() const { return m_model; }
    void setModel(const QString &model) { m_model = model; }
    QString platform() const { return m_platform; }
    void setPlatform(const QString &platform) { m_platform = platform; }
    QString lastIP() const { return m_lastIP; }
    void setLastIP(const QString &lastIP) { m_lastIP = lastIP; }

    QDateTime lastOnlineDateTime() const { return m_lastOnlineDateTime; }
    // Whole seconds since the epoch in decimal; empty when the time is unset.
    QString lastOnlineTime() const;
    void setLastOnlineTime(const QDateTime &time) { m_lastOnlineDateTime = time; }
    // A count of seconds too large to be a time gives an unset time.
    void setLastOnlineTimeSeconds(qint64 seconds);

    bool onlineStatus() const { return m_onlineStatus; }
    void setOnlineStatus(bool online) { m_onlineStatus = online; }
    // "1" or "0".
    QString onlineStatusText() const;

    QDateTime createDateTime() const { return m_createDateTime; }
    QString createTime() const;
    void setCreateTime(const QDateTime &time) { m_createDateTime = time; }
    void setCreateTimeSeconds(qint64 seconds);

private:
    QString m_id;
    QString m_model;
    QString m_platform;
    QString m_lastIP;
    QDateTime m_lastOnlineDateTime;
    bool m_onlineStatus = false;
    QDateTime m_createDateTime;
};

// The less-than that lists the most recently online session first.
bool moreRecentlyOnline(const Session &a, const Session &b);

Q_DECLARE_METATYPE(Session)
Q_DECLARE_METATYPE(QList<Session>)
