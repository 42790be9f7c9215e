#include "composer/StickerEmojiPopUp.h"

namespace {

StickerEmojiPopUp *g_instance = nullptr;

} // namespace

StickerEmojiPopUp *StickerEmojiPopUp::instance()
{
    if (!g_instance)
        g_instance = new StickerEmojiPopUp;
    return g_instance;
}

StickerEmojiPopUp::StickerEmojiPopUp()
    : QWidget(nullptr)
{
    hide();
}

// The panel that adopted the picker may go first; the next caller then gets a new one.
StickerEmojiPopUp::~StickerEmojiPopUp()
{
    if (g_instance == this)
        g_instance = nullptr;
}
