/*
 * Adds the mark's growing, shrinking and fading to the checkable base. The base constructor builds
 * the icons, states and transitions first; initCheckBox then gives the checked and unchecked
 * states a mark size and hangs animations on the two transitions between them.
 */
#include "kit/material/QtMaterialCheckBox.h"

#include "kit/material/QtMaterialCheckableIcon.h"
#include "kit/material/QtMaterialCheckable_p.h"
#include "kit/material/QtMaterialPresetStateMachine.h"

#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>

namespace {

const char kIconSize[] = "iconSize";
const double kMarkSize = 24;
const int kGrowDuration = 300;
const int kShrinkDuration = 1300;
const int kFadeDuration = 440;

// The check box adds no state of its own, only its animations and mark sizes.
class QtMaterialCheckBoxPrivate : public QtMaterialCheckablePrivate
{
public:
    using QtMaterialCheckablePrivate::QtMaterialCheckablePrivate;

    void initCheckBox()
    {
        stateMachine->assignProperty(checkedState, checkedIcon, kIconSize, kMarkSize);
        stateMachine->assignProperty(uncheckedState, checkedIcon, kIconSize, 0.0);
        // A transition is named after the state it leaves: uncheckedTransition runs when the box
        // gets checked, so it takes the growing time.
        animate(uncheckedTransition, kGrowDuration);
        animate(checkedTransition, kShrinkDuration);
    }

private:
    // The mark's size over markDuration; opacities and the unchecked picture's colour fade.
    void animate(QSignalTransition *transition, int markDuration)
    {
        const struct {
            QObject *target;
            const char *property;
            int duration;
        } animations[] = {
            {checkedIcon, kIconSize, markDuration},
            {checkedIcon, "opacity", kFadeDuration},
            {uncheckedIcon, "opacity", kFadeDuration},
            {uncheckedIcon, "color", kFadeDuration},
        };
        for (const auto &entry : animations) {
            // No start or end value is set: Qt's state machine animates from the property's
            // present value to the one the target state assigns. The button owns the animation,
            // since a transition does not.
            auto *animation = new QPropertyAnimation(entry.target, entry.property, q_ptr);
            animation->setDuration(entry.duration);
            transition->addAnimation(animation);
        }
    }
};

} // namespace

QtMaterialCheckBox::QtMaterialCheckBox(QWidget *parent)
    : QtMaterialCheckable(*new QtMaterialCheckBoxPrivate(this), parent)
{
    // The cast holds because this constructor itself handed the base a QtMaterialCheckBoxPrivate.
    static_cast<QtMaterialCheckBoxPrivate *>(d_ptr.get())->initCheckBox();
}
