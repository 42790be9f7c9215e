#pragma once

#include "kit/material/QtMaterialCheckable.h"

// The kit's radio button: auto-exclusive among its siblings, so the checked one stays
// checked when pressed; a change shrinks one picture while the other grows, both
// cross-fading, in 250 ms. Owned by its parent; GUI thread.
class QtMaterialRadioButton : public QtMaterialCheckable
{
    Q_OBJECT
public:
    explicit QtMaterialRadioButton(QWidget *parent = nullptr);

private:
    Q_DISABLE_COPY(QtMaterialRadioButton)
};
