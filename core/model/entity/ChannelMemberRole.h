#pragma once

#include "model/entity/MemberRole.h"

#include <QMetaType>
#include <QString>

// A channel, a member and a role: the request and answer of removing a member or changing
// a member's role, and one entry of the members to add. A handler keeps the value it works
// on and clears it when the request ends.
class ChannelMemberRole
{
public:
    QString channelID() const { return m_channelID; }
    void setChannelID(const QString &channelID) { m_channelID = channelID; }
    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    MemberRole::Type role() const { return m_role; }
    void setRole(const MemberRole::Type &role) { m_role = role; }

    bool isEmpty() const { return m_channelID.isEmpty() || m_username.isEmpty(); }
    // Empties the channel id only, which makes the value empty.
    void clear() { m_channelID.clear(); }

    bool operator==(const ChannelMemberRole &other) const
    {
        return m_channelID == other.m_channelID && m_username == other.m_username
                && m_role == other.m_role;
    }
    bool operator!=(const ChannelMemberRole &other) const { return !(*this == other); }

private:
    QString m_channelID;
    QString m_username;
    MemberRole::Type m_role = MemberRole::None;
};

Q_DECLARE_METATYPE(ChannelMemberRole)
