#include "kit/InterfaceResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registering function where it is expanded, so it must stand
// at global scope, outside any namespace.
static bool registerInterfaceResources()
{
    Q_INIT_RESOURCE(interface);
    Q_INIT_RESOURCE(emojisheets);
    return true;
}

void InterfaceResources::ensureLoaded()
{
    static const bool registered = registerInterfaceResources();
    Q_UNUSED(registered);
}
