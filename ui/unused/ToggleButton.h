#pragma once

#include "kit/ImageChoice.h"

// The interface's own on/off picture with an optional label: a click flips it and reports
// the new state; a change by code is silent. Owned by its parent; GUI thread.
class ToggleButton : public ImageChoice
{
    Q_OBJECT
public:
    ToggleButton(QSize iconSize, bool withLabel, QWidget *parent = nullptr);

public slots:
    void _clicked();
};
