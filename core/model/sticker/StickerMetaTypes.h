#pragma once

// Registers, under their class names, the sticker store's records that travel in queued
// signals and command answers. Called once at start, before any record crosses a thread.
void registerStickerMetaTypes();
