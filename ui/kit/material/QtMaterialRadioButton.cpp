/*
 * Builds a checkable from two pictures that trade places: the checked and unchecked states assign
 * icon sizes, opacities and colours, and default animations carry size and opacity from one
 * state's values to the next. The constructor gives its own private object to the base class and
 * only then fills in the states.
 */
#include "kit/material/QtMaterialRadioButton.h"

#include "kit/material/QtMaterialCheckableIcon.h"
#include "kit/material/QtMaterialCheckable_p.h"
#include "kit/material/QtMaterialPresetStateMachine.h"

#include <QPropertyAnimation>
#include <QState>

namespace {

const char kSelectedImage[] = ":/Images/radioBtn_selected.png";
const char kDeselectedImage[] = ":/Images/radioBtn_deselect.png";
const char kIconSize[] = "iconSize";
const char kOpacity[] = "opacity";
const char kColor[] = "color";
const double kMarkSize = 24;
const int kDuration = 250;

// The radio button adds no state of its own, only its pictures, sizes and animations.
class QtMaterialRadioButtonPrivate : public QtMaterialCheckablePrivate
{
public:
    using QtMaterialCheckablePrivate::QtMaterialCheckablePrivate;

    // Has to run after the base constructor, because it uses the states, icons and state machine
    // and calls the virtual assignStateColors().
    void initRadioButton()
    {
        QtMaterialCheckable *const q = q_ptr;
        q->setAutoExclusive(true);
        q->setCheckedIcon(QIcon(QLatin1String(kSelectedImage)));
        q->setUncheckedIcon(QIcon(QLatin1String(kDeselectedImage)));
        // Sizes are assigned for the disabled states too, so a disabled button still shows the
        // picture that matches its check state: 0 and 24 when unchecked, 24 and 0 when checked.
        for (QState *state : {uncheckedState, disabledUncheckedState}) {
            stateMachine->assignProperty(state, checkedIcon, kIconSize, 0.0);
            stateMachine->assignProperty(state, uncheckedIcon, kIconSize, kMarkSize);
        }
        for (QState *state : {checkedState, disabledCheckedState}) {
            stateMachine->assignProperty(state, uncheckedIcon, kIconSize, 0.0);
            stateMachine->assignProperty(state, checkedIcon, kIconSize, kMarkSize);
        }
        stateMachine->assignProperty(uncheckedState, checkedIcon, kOpacity, 0.0);
        stateMachine->assignProperty(uncheckedState, uncheckedIcon, kOpacity, 1.0);
        stateMachine->assignProperty(checkedState, uncheckedIcon, kOpacity, 0.0);
        stateMachine->assignProperty(checkedState, checkedIcon, kOpacity, 1.0);
        checkedIcon->setIconSize(0);
        assignStateColors();
        const struct {
            QObject *target;
            const char *property;
        } animations[] = {
            {checkedIcon, kIconSize},
            {uncheckedIcon, kIconSize},
            {uncheckedIcon, kOpacity},
            {checkedIcon, kOpacity},
        };
        // A default animation serves every transition that changes its property, so no transition
        // needs its own. On unchecking, the checked picture goes from size 24 to 0 and from
        // opacity 1 to 0 in the same 250 ms. The button owns the animations, as
        // addDefaultAnimation() does not take them over.
        for (const auto &entry : animations) {
            auto *animation = new QPropertyAnimation(entry.target, entry.property, q);
            animation->setDuration(kDuration);
            stateMachine->addDefaultAnimation(animation);
        }
    }

    // The base runs first, so a value given here wins where both set the same state, icon and
    // property. The colours are read at the time of the call, so a later colour change shows only
    // after another call.
    void assignStateColors() override
    {
        QtMaterialCheckable *const q = q_ptr;
        QtMaterialCheckablePrivate::assignStateColors();
        stateMachine->assignProperty(checkedState, checkedIcon, kColor, q->checkedColor());
        stateMachine->assignProperty(checkedState, uncheckedIcon, kColor, q->uncheckedColor());
        stateMachine->assignProperty(uncheckedState, uncheckedIcon, kColor, q->uncheckedColor());
    }
};

} // namespace

QtMaterialRadioButton::QtMaterialRadioButton(QWidget *parent)
    : QtMaterialCheckable(*new QtMaterialRadioButtonPrivate(this), parent)
{
    static_cast<QtMaterialRadioButtonPrivate *>(d_ptr.get())->initRadioButton();
}
