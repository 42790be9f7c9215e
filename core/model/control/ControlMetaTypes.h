#pragma once

// Registers the control records that travel in queued signals and command-bus values
// under their class names. Called once by `main` before any object exists.
void registerControlMetaTypes();
