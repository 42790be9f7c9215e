#pragma once

#include "runtime/AbstractData.h"

#include <QMetaType>
#include <QString>

// A request for one page of a channel's member list.
class ChannelMembersRequest : public AbstractData
{
public:
    ChannelMembersRequest() = default;
    ChannelMembersRequest(const ChannelMembersRequest &other) = default;
    ChannelMembersRequest &operator=(const ChannelMembersRequest &other) = default;
    virtual ~ChannelMembersRequest() = default;

    QString channelID() const { return m_channelID; }
    void setChannelID(const QString &channelID) { m_channelID = channelID; }
    // Which member list: 1, 2 or 3; 0 while unset.
    int memberType() const { return m_memberType; }
    void setMemberType(int memberType) { m_memberType = memberType; }
    // Index of the page's first member.
    int offset() const { return m_offset; }
    void setOffset(int offset) { m_offset = offset; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

    // The member type as the procedure spells it: 1 is "0", 2 "1", 3 "2"; empty otherwise.
    QString memberTypeText() const;

    void clear() override;
    // Empty without member type, channel id or count.
    bool isEmpty() const override;

    bool operator==(const ChannelMembersRequest &other) const;
    bool operator!=(const ChannelMembersRequest &other) const { return !(*this == other); }

private:
    QString m_channelID;
    int m_memberType = 0;
    int m_offset = 0;
    int m_count = 0;
};

Q_DECLARE_METATYPE(ChannelMembersRequest)
