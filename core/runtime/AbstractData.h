#pragma once

// What every record of the data model can do: reset itself and tell whether its key
// field is set. Records are value types; code that handles records in general (stores,
// the command bus, procedure starters) relies only on these operations.
class AbstractData
{
public:
    virtual void clear() = 0;
    virtual bool isEmpty() const = 0;

    bool isValid() const { return !isEmpty(); }

protected:
    // Records are never deleted through this interface, so the destructor stays
    // non-virtual and protected.
    ~AbstractData() = default;
};
