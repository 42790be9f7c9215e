#pragma once

#include <QMetaType>
#include <QString>

// Whether a channel id that the user proposed is still free.
class ChannelIdAvailability
{
public:
    QString channelId() const { return m_channelId; }
    void setChannelId(const QString &channelId) { m_channelId = channelId; }
    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }

private:
    QString m_channelId;
    bool m_available = false;
};

Q_DECLARE_METATYPE(ChannelIdAvailability)
