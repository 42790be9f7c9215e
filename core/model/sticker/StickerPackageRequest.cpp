/*
 * A request needs both a list and a count; the offset plays no part in emptiness.
 */
#include "model/sticker/StickerPackageRequest.h"

void StickerPackageRequest::clear()
{
    m_type = NoList;
    m_offset = 0;
    m_count = 0;
}

bool StickerPackageRequest::isEmpty() const
{
    return m_type == NoList || m_count == 0;
}
