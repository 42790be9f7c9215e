/*
 * Lets Qt store and copy a Command by name in queued calls.
 */
#include "managers/ManagerMetaTypes.h"

#include "managers/Command.h"

void registerManagerMetaTypes()
{
    qRegisterMetaType<Command>("Command");
}
