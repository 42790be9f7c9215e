#pragma once

#include "kit/material/QtMaterialColor.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>

// The kit's colour table: colours by case-sensitive key ("primary", "text", "hover" ...).
// A new theme holds the thirteen default keys; keys are only added or replaced. The style
// owns the themes installed in it; GUI thread.
class QtMaterialTheme : public QObject
{
    Q_OBJECT
public:
    explicit QtMaterialTheme(QObject *parent = nullptr);

    // The colour under the key; a missing key logs a warning and gives an invalid colour.
    QColor getColor(const QString &key) const;
    void setColor(const QString &key, const QColor &color);
    void setColor(const QString &key, QtMaterialColor color);
    int keyCount() const { return m_colors.size(); }

private:
    QHash<QString, QColor> m_colors;
};
