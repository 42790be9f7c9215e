/*
 * Supplies stored-form defaults that never fall back on toJson() or fromJson().
 */
#include "runtime/AbstractDBJsonable.h"

QJsonObject AbstractDBJsonable::toDBJson() const
{
    return QJsonObject();
}

bool AbstractDBJsonable::fromDBJson(const QJsonObject &)
{
    return false;
}
