/*
 * Resets a request record to the state a default-constructed one has.
 */
#include "stickers/StickerApiRequest.h"

void StickerApiRequest::clear()
{
    m_type = SRT_None;
    m_body = QJsonObject();
    m_index.clear();
    m_repeat = false;
}
