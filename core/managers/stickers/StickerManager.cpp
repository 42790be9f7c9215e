#include "managers/stickers/StickerManager.h"

StickerManager *StickerManager::instance()
{
    static StickerManager *manager = new StickerManager;
    return manager;
}

StickerManager::StickerManager()
    : AbstractManager(nullptr)
{
}

void StickerManager::knockStart()
{
    emit knockFinished();
}
