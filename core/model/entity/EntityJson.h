#pragma once

#include <QJsonValue>

// The one wire rule of the entity records that the others do not share; the rest is
// in model/JsonRead.h.
namespace EntityJson {

// A JSON string parsed as a base-10 64-bit integer, or a JSON number truncated toward
// zero; 0 for anything else, text that is not an integer and numbers out of range.
// Kept apart from JsonRead's whole-number readers on purpose: a number with a fraction
// keeps its whole part here instead of reading as 0.
qint64 int64FromTextOrTruncatedNumber(const QJsonValue &value);

} // namespace EntityJson
