#pragma once

#include <QString>

// One message's id and send time (milliseconds since the epoch): a history position.
class MessageIdTime
{
public:
    MessageIdTime() = default;
    MessageIdTime(const QString &id, qint64 time)
        : m_id(id)
        , m_time(time)
    {
    }

    // True when either part is unset.
    bool isEmpty() const { return m_id.isEmpty() || m_time == 0; }

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }
    qint64 time() const { return m_time; }
    void setTime(qint64 time) { m_time = time; }

    bool operator==(const MessageIdTime &other) const
    {
        return m_id == other.m_id && m_time == other.m_time;
    }

private:
    QString m_id;
    qint64 m_time = 0;
};
