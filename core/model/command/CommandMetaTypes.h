#pragma once

// Registers the command bus value, which travels in queued signals between the interface
// and the core, under its class name. Called once at start-up, before the core thread
// starts.
void registerCommandMetaTypes();
