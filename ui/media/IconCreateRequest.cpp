/*
 * Tells when a request has nothing to draw and when two are the same; equality takes in the image,
 * so a request differs from its finished copy.
 */
#include "media/IconCreateRequest.h"

IconCreateRequest::IconCreateRequest(const QString &path, const QColor &color, const QSize &size)
    : m_path(path)
    , m_color(color)
    , m_size(size)
{
}

bool IconCreateRequest::isEmpty() const
{
    return m_path.isEmpty() || (m_size.width() == 0 && m_size.height() == 0) || !m_color.isValid();
}

bool IconCreateRequest::operator==(const IconCreateRequest &other) const
{
    return m_path == other.m_path && m_color == other.m_color && m_size == other.m_size
            && m_image == other.m_image;
}
