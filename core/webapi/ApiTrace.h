#pragma once

#include "webapi/ApiProcedure.h"

#include <QString>

// The warnings the web-API road leaves through the project's logger (silent unless the
// log is switched on): refused procedures, replies without their keys and rejected
// records. They name procedures, keys and record kinds, never values, so no token, code
// or reply content reaches a log. Any thread.
namespace ApiTrace {

// A procedure that was not started or not finished, and why ("one is already in flight").
void refused(ApiProcedure::Type procedure, const QString &why);
// A reply that lacks a key its procedure needs.
void missingKey(ApiProcedure::Type procedure, const QString &key);
// A reply whose key holds a value of the wrong JSON type (a number where text belongs).
void wrongType(ApiProcedure::Type procedure, const QString &key);
// A reply, or an entry of it, that does not read as the record it should hold.
void rejectedRecord(ApiProcedure::Type procedure, const char *record);

} // namespace ApiTrace
