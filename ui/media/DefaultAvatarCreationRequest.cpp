#include "media/DefaultAvatarCreationRequest.h"

DefaultAvatarCreationRequest::DefaultAvatarCreationRequest(const QString &userId, int type, const QSize &size)
    : m_userId(userId)
    , m_type(type)
    , m_size(size)
{
}

bool DefaultAvatarCreationRequest::isEmpty() const
{
    return m_userId.isEmpty() || m_type == ConversationType::None || m_size.width() <= 0
            || m_size.height() <= 0;
}

bool DefaultAvatarCreationRequest::operator==(const DefaultAvatarCreationRequest &other) const
{
    return m_userId == other.m_userId && m_type == other.m_type && m_size == other.m_size;
}
