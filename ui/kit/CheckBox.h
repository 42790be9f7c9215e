#pragma once

#include "kit/ImageChoice.h"

// The interface's own check box: a picture that a click checks or unchecks, and a label
// that may hold links. Reports a user's change through its signals; a change by code is
// silent. Owned by its parent; GUI thread.
class CheckBox : public ImageChoice
{
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr);
    CheckBox(const QString &text, QSize iconSize, QWidget *parent = nullptr);

    void setTextObjectName(const QString &name);

signals:
    void linkClicked(const QString &link);

public slots:
    void imageClicked();
    void linkActivated(const QString &str);
};
