#pragma once

// Registers the managers' types that travel in queued signals (the command bus value
// among them) under their class names. Called once at start-up, before the core thread
// starts.
void registerManagerMetaTypes();
