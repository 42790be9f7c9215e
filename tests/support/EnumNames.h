#pragma once

#include "model/command/Command.h"
#include "webapi/ApiProcedure.h"

#include <QString>

// The enumeration names of procedures and commands, so that test rows and rig scripts
// read "ok UserOpenProfile u1" rather than "ok 11 u1". Test thread; read-only tables.
namespace EnumNames {

// "UserOpenProfile" for ApiProcedure::UserOpenProfile; the number for a value outside.
QString procedure(ApiProcedure::Type procedure);
// The procedure a name stands for; None for an unknown name.
ApiProcedure::Type procedureNamed(const QString &name);
// "CMD_ActiveSessions" for CMD_ActiveSessions; the number for a value outside.
QString command(int command);

} // namespace EnumNames
