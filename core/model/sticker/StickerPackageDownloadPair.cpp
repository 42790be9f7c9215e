/*
 * Resets, tests and compares download records; since progress is not compared, a pair at 0 and one
 * at 500 downloaded are equal.
 */
#include "model/sticker/StickerPackageDownloadPair.h"

void StickerPackageDownloadPair::clear()
{
    m_packageId.clear();
    m_url.clear();
    m_total = 0;
    m_downloaded = 0;
}

bool StickerPackageDownloadPair::isEmpty() const
{
    return m_packageId.isEmpty() || m_url.isEmpty();
}

bool StickerPackageDownloadPair::operator==(const StickerPackageDownloadPair &other) const
{
    return m_packageId == other.m_packageId && m_url == other.m_url;
}
