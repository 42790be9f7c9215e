#pragma once

// Registers the chat manager's records that travel in queued signals under their class
// names. Called once at start-up, before the core thread starts.
void registerChatMetaTypes();
