#pragma once

#include "kit/material/QtMaterialIconButton.h"

// A small static picture tinted in the primary colour: an icon button without ripple or
// hover overlay (a user may still set one); it still emits clicked. GUI thread.
class IconViewer : public QtMaterialIconButton
{
    Q_OBJECT
public:
    explicit IconViewer(QWidget *parent = nullptr);
    IconViewer(const QSize &iconSize, QWidget *parent = nullptr);
    IconViewer(const QString &iconPath, const QSize &iconSize, QWidget *parent = nullptr);
};
