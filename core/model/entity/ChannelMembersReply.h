/*
 * Pairs a page of member profiles with a copy of its request, so a receiver can compare that
 * request with its own and tell which channel, member type and offset the page belongs to.
 */
#pragma once

#include "model/entity/ChannelMemberProfile.h"
#include "model/entity/ChannelMembersRequest.h"

#include <QList>
#include <QMetaType>

// One page of a channel's member list with the request it answers.
class ChannelMembersReply
{
public:
    ChannelMembersRequest request() const { return m_request; }
    void setRequest(const ChannelMembersRequest &request) { m_request = request; }
    QList<ChannelMemberProfile> members() const { return m_members; }
    void setMembers(const QList<ChannelMemberProfile> &members) { m_members = members; }

private:
    ChannelMembersRequest m_request;
    QList<ChannelMemberProfile> m_members;
};

Q_DECLARE_METATYPE(ChannelMembersReply)
