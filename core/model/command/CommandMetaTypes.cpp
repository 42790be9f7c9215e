/*
 * Makes Command known to Qt's meta-type system, which queued connections need to copy it.
 */
#include "model/command/CommandMetaTypes.h"

#include "model/command/Command.h"

void registerCommandMetaTypes()
{
    qRegisterMetaType<Command>("Command");
}
