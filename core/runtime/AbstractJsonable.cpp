/*
 * Supplies wire-form defaults; the refusing fromJson() leaves the record's fields untouched.
 */
#include "runtime/AbstractJsonable.h"

QJsonObject AbstractJsonable::toJson() const
{
    return QJsonObject();
}

bool AbstractJsonable::fromJson(const QJsonObject &)
{
    return false;
}
