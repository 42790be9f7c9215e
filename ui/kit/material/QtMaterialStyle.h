#pragma once

#include <QColor>
#include <QCommonStyle>
#include <QString>

class QtMaterialTheme;

// The one style of the kit's material widgets: Qt's common style plus the current kit
// theme, which every kit widget reads its colours from by key at set-up and paint time.
// Created on first use, destroyed at exit with every theme it was given; GUI thread.
class QtMaterialStyle : public QCommonStyle
{
    Q_OBJECT
public:
    static QtMaterialStyle &instance();

    // Makes the theme current and the style its parent; the previous theme stays a child.
    void setTheme(QtMaterialTheme *theme);
    QtMaterialTheme *theme() const { return m_theme; }
    QColor themeColor(const QString &key) const;

private:
    QtMaterialStyle();

    QtMaterialTheme *m_theme = nullptr;
};
