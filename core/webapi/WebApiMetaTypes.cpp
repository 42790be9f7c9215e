/*
 * Makes the three types known to Qt by name, so that queued connections can copy them as
 * arguments.
 */
#include "webapi/WebApiMetaTypes.h"

#include "webapi/ApiProcedure.h"
#include "webapi/ProcedureOutput.h"

#include <QMetaType>

void registerWebApiMetaTypes()
{
    qRegisterMetaType<ApiProcedure::Type>("ApiProcedure::Type");
    qRegisterMetaType<ProcedureInput>("ProcedureInput");
    qRegisterMetaType<ProcedureOutput>("ProcedureOutput");
}
