/*
 * Gives Qt the names by which queued connections find both argument types.
 */
#include "stickers/StickerApiMetaTypes.h"

#include "stickers/StickerApiRequest.h"

void registerStickerApiMetaTypes()
{
    qRegisterMetaType<StickerApiRequest>("StickerApiRequest");
    qRegisterMetaType<StickerApiRequest::RequestType>("StickerApiRequest::RequestType");
}
