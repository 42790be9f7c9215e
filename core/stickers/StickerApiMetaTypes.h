#pragma once

// Registers the sticker server client's request record and request type, which its
// signals carry across threads. Called once at start; the client calls it as well.
void registerStickerApiMetaTypes();
