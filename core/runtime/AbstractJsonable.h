#pragma once

#include "runtime/AbstractData.h"

#include <QJsonObject>

// A record with a wire form: the JSON object exchanged with the web API or carried in a
// message. Derives virtually so that a record combining two jsonable bases shares one
// AbstractData part.
class AbstractJsonable : public virtual AbstractData
{
public:
    virtual ~AbstractJsonable() = default;

    // The wire form; a record that has none gives an empty object.
    virtual QJsonObject toJson() const;
    // Fills the record from its wire form; false when a needed key is missing. A record
    // that has no wire form refuses every input.
    virtual bool fromJson(const QJsonObject &json);
};
