#pragma once

#include "kit/DoubleState.h"

#include <QWidget>

// A plain QWidget whose look the style sheet switches through its "state". Owned by its
// parent; GUI thread.
class DoubleStateWidget : public QWidget, public DoubleState
{
    Q_OBJECT
public:
    explicit DoubleStateWidget(QWidget *parent);

    using DoubleState::setState;
    void setState(const QString &state) override;
    QString state() const override;
};
