#pragma once

#include "kit/DoubleState.h"
#include "kit/FlatTextArea.h"

// A read-only FlatTextArea whose look switches between two style-sheet states. Owned by its
// parent widget; GUI thread.
class DoubleStateTextBrowser : public FlatTextArea, public DoubleState
{
    Q_OBJECT
public:
    explicit DoubleStateTextBrowser(QWidget *parent);

    using DoubleState::setState;
    void setState(const QString &state) override;
    QString state() const override;
};
