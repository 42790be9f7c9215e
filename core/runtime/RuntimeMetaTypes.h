#pragma once

// Registers the runtime records that travel in queued signals under their class names.
void registerRuntimeMetaTypes();
