#pragma once

#include "kit/DoubleState.h"

#include <QLabel>

// A plain QLabel whose look the style sheet switches through its "state". Owned by its
// parent; GUI thread.
class DoubleStateLabel : public QLabel, public DoubleState
{
    Q_OBJECT
public:
    explicit DoubleStateLabel(QWidget *parent);

    using DoubleState::setState;
    void setState(const QString &state) override;
    QString state() const override;
};
