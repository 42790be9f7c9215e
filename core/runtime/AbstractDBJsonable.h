#pragma once

#include "runtime/AbstractJsonable.h"

// A record that is also kept in a local database: adds the stored form, which is the wire
// form, the wire form plus local-only keys, or the wire form's superset, as each record says.
class AbstractDBJsonable : public AbstractJsonable
{
public:
    virtual ~AbstractDBJsonable() = default;

    virtual QJsonObject toDBJson() const;
    virtual bool fromDBJson(const QJsonObject &json);
};
