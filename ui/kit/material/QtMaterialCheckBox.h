#pragma once

#include "kit/material/QtMaterialCheckable.h"

// The kit's check box: checking grows the mark from nothing in 300 ms while it fades in,
// unchecking shrinks it over 1300 ms while it fades out. Owned by its parent; GUI thread.
class QtMaterialCheckBox : public QtMaterialCheckable
{
    Q_OBJECT
public:
    explicit QtMaterialCheckBox(QWidget *parent = nullptr);

private:
    Q_DISABLE_COPY(QtMaterialCheckBox)
};
