#pragma once

// Registers the message records, their content parts and the like/view records that travel
// in queued signals and command answers, each under its class name.
void registerMessageMetaTypes();
