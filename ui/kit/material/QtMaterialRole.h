#pragma once

#include <QString>

// The colour roles of the kit's buttons: each names the kit-theme key of its word. A
// button honours the roles its own rules name and treats the others as Text.
namespace QtMaterialRole {

enum Role { Text = 0, Primary = 1, Secondary = 2, Tertiary = 3, Warning = 4, Gray = 5 };

// The theme key of a role ("text", "primary", "secondary", "tertiary", "Warning", "gray");
// "text" for a value outside the roles.
QString key(int role);

} // namespace QtMaterialRole
