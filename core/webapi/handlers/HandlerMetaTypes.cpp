#include "webapi/handlers/HandlerMetaTypes.h"

#include "webapi/handlers/ArchiveCallResult.h"

void registerHandlerMetaTypes()
{
    qRegisterMetaType<ArchiveCallResult>("ArchiveCallResult");
}
