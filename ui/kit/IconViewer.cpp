/*
 * Configures an icon button as a still picture; the two shorter constructors delegate to the last.
 */
#include "kit/IconViewer.h"

#include "kit/material/QtMaterialRole.h"

IconViewer::IconViewer(QWidget *parent)
    : IconViewer(QString(), QSize(), parent)
{
}

IconViewer::IconViewer(const QSize &iconSize, QWidget *parent)
    : IconViewer(QString(), iconSize, parent)
{
}

IconViewer::IconViewer(const QString &iconPath, const QSize &iconSize, QWidget *parent)
    : QtMaterialIconButton(iconPath, parent)
{
    // A default QSize is invalid, so the base's own icon size stays.
    if (iconSize.isValid())
        setIconSize(iconSize);
    setRole(QtMaterialRole::Primary);
    setRippleEnabled(false);
}
