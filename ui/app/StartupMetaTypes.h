#pragma once

// Registers, under their own names, the types that cross threads in queued signals before
// any object exists. Called once by main; each area adds its records here as they appear.
void registerStartupMetaTypes();
