#pragma once

#include "kit/DoubleState.h"
#include "kit/ElidedLabel.h"

// An ElidedLabel whose look switches between two style-sheet states. Owned by its parent
// widget; GUI thread.
class DoubleStateElidedTextbrowser : public ElidedLabel, public DoubleState
{
    Q_OBJECT
public:
    explicit DoubleStateElidedTextbrowser(QWidget *parent);

    using DoubleState::setState;
    void setState(const QString &state) override;
    QString state() const override;
};
