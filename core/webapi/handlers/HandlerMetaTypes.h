#pragma once

// Registers the records of the web-API handlers that travel in queued signals under
// their class names. Called once at start-up, before the core thread starts.
void registerHandlerMetaTypes();
