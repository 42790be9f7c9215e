#pragma once

#include "kit/MultiState.h"

#include <QWidget>

// A plain QWidget whose look the style sheet switches through its "state". Owned by its
// parent; GUI thread.
class MultiStateWidget : public QWidget, public MultiState
{
    Q_OBJECT
public:
    explicit MultiStateWidget(QWidget *parent);

    void setState(const QString &state) override;
    QString state() const override;
};
