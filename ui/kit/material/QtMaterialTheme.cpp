#include "kit/material/QtMaterialTheme.h"

#include "kit/material/QtMaterialPalette.h"

#include <QtDebug>

namespace {

struct DefaultKey {
    const char *key;
    QtMaterialColor color;
};

const DefaultKey kDefaultKeys[] = {
    {"primary1", QtMaterialColor::cyan500},   {"primary2", QtMaterialColor::cyan700},
    {"primary3", QtMaterialColor::lightBlack}, {"accent1", QtMaterialColor::pinkA200},
    {"accent2", QtMaterialColor::grey100},     {"accent3", QtMaterialColor::grey500},
    {"text", QtMaterialColor::darkBlack},      {"alternateText", QtMaterialColor::white},
    {"canvas", QtMaterialColor::white},        {"border", QtMaterialColor::grey300},
    {"disabled", QtMaterialColor::minBlack},   {"disabled2", QtMaterialColor::faintBlack},
    {"disabled3", QtMaterialColor::grey300},
};

} // namespace

QtMaterialTheme::QtMaterialTheme(QObject *parent)
    : QObject(parent)
{
    for (const DefaultKey &entry : kDefaultKeys)
        setColor(QLatin1String(entry.key), entry.color);
}

QColor QtMaterialTheme::getColor(const QString &key) const
{
    const auto it = m_colors.constFind(key);
    if (it == m_colors.constEnd()) {
        qWarning().noquote() << QStringLiteral("A theme color matching the key '%1' could not be found.").arg(key);
        return QColor();
    }
    return it.value();
}

void QtMaterialTheme::setColor(const QString &key, const QColor &color)
{
    m_colors.insert(key, color);
}

void QtMaterialTheme::setColor(const QString &key, QtMaterialColor color)
{
    m_colors.insert(key, QtMaterialPalette::color(color));
}
