#pragma once

// Registers the market's page records under their class names, "LandingData" and
// "CategoryData", so that they travel in queued command answers. Safe to call again.
void registerLandingMetaTypes();
