#pragma once

#include <QMetaType>
#include <QString>

// A channel post's condition change (a `MessageCondition` value): what the interface asks
// for and what the core reports once the server has taken it. A plain value.
class ChannelMessageCondition
{
public:
    ChannelMessageCondition() = default;
    ChannelMessageCondition(const QString &channelId, const QString &messageId, int condition)
        : m_channelId(channelId), m_messageId(messageId), m_condition(condition) {}

    // Empty when either id is empty.
    bool isEmpty() const { return m_channelId.isEmpty() || m_messageId.isEmpty(); }
    // Empties both ids; the condition stays.
    void clear();

    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &channelId) { m_channelId = channelId; }
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &messageId) { m_messageId = messageId; }
    int condition() const { return m_condition; }
    void setCondition(int condition) { m_condition = condition; }

private:
    QString m_channelId;
    QString m_messageId;
    int m_condition = 0;
};

Q_DECLARE_METATYPE(ChannelMessageCondition)
