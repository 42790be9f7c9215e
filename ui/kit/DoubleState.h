#pragma once

#include "kit/MultiState.h"

// A two-state MultiState: the states "true" and "false". An interface; GUI thread.
class DoubleState : public MultiState
{
public:
    static const QString kTrue;
    static const QString kFalse;

    using MultiState::setState;
    void setState(bool state) { setState(state ? kTrue : kFalse); }
    bool isStateTrue() const { return state() == kTrue; }
};
