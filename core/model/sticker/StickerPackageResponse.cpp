/*
 * A proper request answered with no packages still counts as empty.
 */
#include "model/sticker/StickerPackageResponse.h"

void StickerPackageResponse::clear()
{
    m_request.clear();
    m_packages.clear();
}

bool StickerPackageResponse::isEmpty() const
{
    return m_request.isEmpty() || m_packages.isEmpty();
}
