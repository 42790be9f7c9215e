#include "model/conversation/MessageRequest.h"

MessageRequest::MessageRequest(const QString &conversationId, const QString &fromMessageId, int count, int type)
    : m_conversationId(conversationId), m_fromMessageId(fromMessageId), m_count(count), m_type(type)
{
}

bool MessageRequest::operator==(const MessageRequest &other) const
{
    return m_conversationId == other.m_conversationId && m_fromMessageId == other.m_fromMessageId
        && m_count == other.m_count;
}
