/*
 * Gives `ImageChoice` its two pictures and answers a click on the shown one with `flip()`, leaving
 * the change of state to the base class.
 */
#include "unused/ToggleButton.h"

#include "kit/IconViewer.h"

namespace {

const char kCheckedImage[] = ":/Images/ic_toggle_active_shadow.png";
const char kUncheckedImage[] = ":/Images/ic_toggle_deactive_shadow.png";

} // namespace

ToggleButton::ToggleButton(QSize iconSize, bool withLabel, QWidget *parent)
    : ImageChoice(kCheckedImage, kUncheckedImage, iconSize, withLabel, parent)
{
    connect(image(), &QAbstractButton::clicked, this, &ToggleButton::_clicked);
}

void ToggleButton::_clicked()
{
    flip();
}
