#pragma once

#include "model/entity/ChannelMemberRole.h"

#include <QList>
#include <QMetaType>
#include <QString>

// A channel with the members to add to it, in order; each entry carries a username and a
// role and leaves its own channel id empty.
class ChannelMemberAdd
{
public:
    QString channelID() const { return m_channelID; }
    void setChannelID(const QString &channelID) { m_channelID = channelID; }
    QList<ChannelMemberRole> members() const { return m_members; }
    void setMembers(const QList<ChannelMemberRole> &members) { m_members = members; }

    bool isEmpty() const { return m_channelID.isEmpty() || m_members.isEmpty(); }
    // Empties the channel id only, which makes the value empty.
    void clear() { m_channelID.clear(); }

    // Same channel and the same entries in the same order.
    bool operator==(const ChannelMemberAdd &other) const
    {
        return m_channelID == other.m_channelID && m_members == other.m_members;
    }
    bool operator!=(const ChannelMemberAdd &other) const { return !(*this == other); }

private:
    QString m_channelID;
    QList<ChannelMemberRole> m_members;
};

Q_DECLARE_METATYPE(ChannelMemberAdd)
