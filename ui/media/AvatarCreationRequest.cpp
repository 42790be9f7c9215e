/*
 * Builds avatar requests, tells incomplete ones apart and compares them by id and size, so a new
 * picture alone makes no new request.
 */
#include "media/AvatarCreationRequest.h"

AvatarCreationRequest::AvatarCreationRequest(const QString &id, const QImage &image, const QSize &size)
    : m_id(id)
    , m_image(image)
    , m_size(size)
{
}

bool AvatarCreationRequest::isEmpty() const
{
    return m_id.isEmpty() || m_image.isNull() || m_size.width() <= 0 || m_size.height() <= 0;
}

bool AvatarCreationRequest::operator==(const AvatarCreationRequest &other) const
{
    return m_id == other.m_id && m_size == other.m_size;
}
