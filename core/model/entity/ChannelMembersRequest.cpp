/*
 * Spells the member type for the request and decides when a request is complete and when two are
 * equal.
 */
#include "model/entity/ChannelMembersRequest.h"

QString ChannelMembersRequest::memberTypeText() const
{
    static const char *const kTypeTexts[] = {"0", "1", "2"};
    // Keeps the index within the three entries: type 3 reads entry 2, while the unset 0 or a 4
    // gives an empty text.
    if (m_memberType < 1 || m_memberType > 3)
        return QString();
    return QString::fromLatin1(kTypeTexts[m_memberType - 1]);
}

void ChannelMembersRequest::clear()
{
    m_channelID.clear();
    m_offset = 0;
    m_count = 0;
    m_memberType = 0;
}

bool ChannelMembersRequest::isEmpty() const
{
    return m_memberType == 0 || m_channelID.isEmpty() || m_count == 0;
}

bool ChannelMembersRequest::operator==(const ChannelMembersRequest &other) const
{
    return m_channelID == other.m_channelID && m_memberType == other.m_memberType
            && m_count == other.m_count && m_offset == other.m_offset;
}
