#pragma once

#include "kit/material/QtMaterialHoverStateMachine.h"

class QtMaterialIconButton;

// The icon button's hover machine: its overlay opacity fades between 0 and 0.2 over
// 150 ms as the pointer enters and leaves the button. A child of the button; GUI thread.
class QtMaterialIconButtonStateMachine : public QtMaterialHoverStateMachine
{
    Q_OBJECT
public:
    explicit QtMaterialIconButtonStateMachine(QtMaterialIconButton *parent);
};
