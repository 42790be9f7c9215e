#pragma once

// Registers, under their class names, the entity records that travel in queued signals
// and command answers. Called once at start, before any record crosses a thread.
void registerEntityMetaTypes();
