#pragma once

// Registers, under their class names, the conversation records, list rows and filters,
// command payloads and session records that travel in queued signals. Called once at
// start, before any of them crosses a thread.
void registerConversationMetaTypes();
