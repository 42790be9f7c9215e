/*
 * Holds the creation popup's answer and turns its usernames into the member array of the creation
 * call, with memberJson building the single entries.
 */
#include "model/entity/ChannelCreateRequest.h"

#include "model/entity/EntityKeys.h"

using namespace EntityKeys;

ChannelCreateRequest::ChannelCreateRequest()
{
    clear();
}

QJsonObject ChannelCreateRequest::memberJson(const QString &username)
{
    return QJsonObject{
        {kUsername, username},
        {kRole, memberRoleToString(MemberRole::Visitor)},
    };
}

QJsonArray ChannelCreateRequest::membersJson() const
{
    QJsonArray members;
    for (const QString &username : m_members)
        members.append(memberJson(username));
    return members;
}

void ChannelCreateRequest::clear()
{
    m_info.setChannelID(QString());
    m_info.setName(QString());
}

bool ChannelCreateRequest::isEmpty() const
{
    // The member list plays no part here: a channel with id and name but no first members is a
    // complete request.
    return m_info.channelID().isEmpty() || m_info.name().isEmpty();
}
