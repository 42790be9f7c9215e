#pragma once

// Registers the web API's records and enumerations that travel in queued signals,
// under their class names. Called once at start-up, before any such connection is made.
void registerWebApiMetaTypes();
