/*
 * Keeps one fixed table of colours that both fills the theme handed to the kit's style and answers
 * lookups, so a test's expected colour cannot drift from the installed one.
 */
#include "TestTheme.h"

#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialTheme.h"

#include <QHash>

namespace {

// Built on the first call and returned by reference, so the begin and end iterators taken in
// separate calls belong to the same table.
const QHash<QString, QColor> &colors()
{
    static const QHash<QString, QColor> table = {
        {QStringLiteral("text"), QColor(10, 20, 30)},        {QStringLiteral("primary"), QColor(200, 30, 40)},
        {QStringLiteral("secondary"), QColor(30, 200, 40)},  {QStringLiteral("tertiary"), QColor(40, 30, 200)},
        {QStringLiteral("Warning"), QColor(220, 180, 20)},   {QStringLiteral("gray"), QColor(128, 128, 128)},
        {QStringLiteral("hover"), QColor(90, 60, 150, 40)},  {QStringLiteral("opqtxt"), QColor(250, 250, 240)},
        {QStringLiteral("opqicon"), QColor(20, 160, 160)},   {QStringLiteral("disabledFg"), QColor(100, 90, 80)},
        {QStringLiteral("disabledBg"), QColor(180, 170, 160)}, {QStringLiteral("disabled"), QColor(60, 140, 60)},
        {QStringLiteral("accent3"), QColor(150, 100, 220)},
    };
    return table;
}

} // namespace

void TestTheme::install()
{
    // A new theme on each call lets a test's cleanup replace whatever theme the test had set.
    auto *theme = new QtMaterialTheme;
    for (auto it = colors().cbegin(); it != colors().cend(); ++it)
        theme->setColor(it.key(), it.value());
    QtMaterialStyle::instance().setTheme(theme);
}

QColor TestTheme::color(const QString &key)
{
    // Keys are case-sensitive; an unknown one, such as "warning" for "Warning", gives an invalid
    // QColor.
    return colors().value(key);
}
