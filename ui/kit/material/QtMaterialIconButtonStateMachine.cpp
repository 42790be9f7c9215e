/*
 * Hands the shared hover machine the button as parent, its EnterLeave option and the fade time.
 */
#include "kit/material/QtMaterialIconButtonStateMachine.h"

#include "kit/material/QtMaterialIconButton.h"

namespace {

const int kFadeDuration = 150;

} // namespace

QtMaterialIconButtonStateMachine::QtMaterialIconButtonStateMachine(QtMaterialIconButton *parent)
    : QtMaterialHoverStateMachine(parent, EnterLeave, kFadeDuration)
{
}
