#pragma once

#include "profiles/ContactProfile.h"
#include "profiles/ContactTabWidget.h"

// What the contacts area gives the profile pages through their hooks: the one contacts
// list with its operations and the add-contact popup for the contacts popup, and the
// contact editor for the contact profile. The window installs them (with the hooks of other
// areas) before it builds the pages. GUI thread.
namespace ContactsHooks {

// Every hook of the contacts popup.
ContactTabWidget::Hooks contactTabHooks();
// Sets the editor's two hooks; the others are left as they are.
void addEditorHooks(ContactProfile::Hooks &hooks);

} // namespace ContactsHooks
