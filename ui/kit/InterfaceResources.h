#pragma once

// The interface's built-in fonts, pictures, emoji sheets, themes, style sheet and
// translations live in a static library whose resources register only when asked; every
// service that reads them asks first. GUI thread.
namespace InterfaceResources {

// Registers the resources once; later calls do nothing.
void ensureLoaded();

} // namespace InterfaceResources
