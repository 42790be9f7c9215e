/*
 * Makes MainSettings known to Qt's meta-type system; call it before a queued signal carries one.
 */
#include "runtime/RuntimeMetaTypes.h"

#include "runtime/MainSettings.h"

void registerRuntimeMetaTypes()
{
    qRegisterMetaType<MainSettings>("MainSettings");
}
