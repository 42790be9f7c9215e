#include "kit/material/QtMaterialRole.h"

namespace {

const char *const kKeys[] = {"text", "primary", "secondary", "tertiary", "Warning", "gray"};

} // namespace

QString QtMaterialRole::key(int role)
{
    if (role < Text || role > Gray)
        role = Text;
    return QLatin1String(kKeys[role]);
}
