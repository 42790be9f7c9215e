#include "kit/material/QtMaterialStyle.h"

#include "kit/material/QtMaterialTheme.h"

QtMaterialStyle::QtMaterialStyle()
{
    // The kit's texts are drawn in the fonts the widgets set, so no font of its own is
    // registered here.
    setTheme(new QtMaterialTheme);
}

QtMaterialStyle &QtMaterialStyle::instance()
{
    static QtMaterialStyle style;
    return style;
}

void QtMaterialStyle::setTheme(QtMaterialTheme *theme)
{
    m_theme = theme;
    theme->setParent(this);
}

QColor QtMaterialStyle::themeColor(const QString &key) const
{
    return m_theme->getColor(key);
}
