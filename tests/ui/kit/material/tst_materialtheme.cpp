/*
 * Checks three layers of colour lookup: a theme's table from string key to colour, the numbered
 * palette, and the style that hands out the current theme's colours. The table-driven tests run
 * once for each row their _data function adds. The theme tests build a fresh theme on the stack,
 * so a colour set in one run cannot reach the next. The last test instead changes the style
 * reached through instance(), and leaves its second theme installed there.
 */
#include "kit/material/QtMaterialPalette.h"
#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialTheme.h"

#include <QPointer>
#include <QtTest>

namespace {

QColor translucent(int red, int green, int blue, qreal alpha)
{
    QColor color(red, green, blue);
    color.setAlphaF(alpha);
    return color;
}

} // namespace

class tst_MaterialTheme : public QObject
{
    Q_OBJECT

private slots:
    void newThemeHoldsTheDefaultKeys_data();
    void newThemeHoldsTheDefaultKeys();
    void missingKeyWarnsAndIsInvalid_data();
    void missingKeyWarnsAndIsInvalid();
    void setColorReplaces();
    void palette_data();
    void palette();
    void styleKeepsEveryTheme();
};

void tst_MaterialTheme::newThemeHoldsTheDefaultKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("color");
    const QColor darkBlack = translucent(0, 0, 0, 0.87);
    const QColor lightBlack = translucent(0, 0, 0, 0.54);
    const QColor minBlack = translucent(0, 0, 0, 0.26);
    const QColor faintBlack = translucent(0, 0, 0, 0.12);
    QTest::newRow("primary1") << "primary1" << QColor("#00bcd4");
    QTest::newRow("primary2") << "primary2" << QColor("#0097a7");
    QTest::newRow("primary3") << "primary3" << lightBlack;
    QTest::newRow("accent1") << "accent1" << QColor("#ff4081");
    QTest::newRow("accent2") << "accent2" << QColor("#f5f5f5");
    QTest::newRow("accent3") << "accent3" << QColor("#9e9e9e");
    QTest::newRow("text") << "text" << darkBlack;
    QTest::newRow("alternateText") << "alternateText" << QColor("#ffffff");
    QTest::newRow("canvas") << "canvas" << QColor("#ffffff");
    QTest::newRow("border") << "border" << QColor("#e0e0e0");
    QTest::newRow("disabled") << "disabled" << minBlack;
    QTest::newRow("disabled2") << "disabled2" << faintBlack;
    QTest::newRow("disabled3") << "disabled3" << QColor("#e0e0e0");
}

// A new theme holds exactly the thirteen default keys with their palette colours.
void tst_MaterialTheme::newThemeHoldsTheDefaultKeys()
{
    QFETCH(QString, key);
    QFETCH(QColor, color);
    QtMaterialTheme theme;
    // The rows name thirteen different keys, so this count together with a match in each row rules
    // out an extra key.
    QCOMPARE(theme.keyCount(), 13);
    QCOMPARE(theme.getColor(key), color);
}

void tst_MaterialTheme::missingKeyWarnsAndIsInvalid_data()
{
    QTest::addColumn<QString>("key");
    // The defaults hold "primary1" to "primary3" but no plain "primary".
    QTest::newRow("primary before a theme is applied") << "primary";
    QTest::newRow("keys are case-sensitive") << "Text";
}

// A missing key never stops a widget: an invalid colour and a warning naming the key.
void tst_MaterialTheme::missingKeyWarnsAndIsInvalid()
{
    QFETCH(QString, key);
    QtMaterialTheme theme;
    // Must come before the lookup: QtTest matches the whole text of the coming warning and fails
    // the test if it never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("A theme color matching the key '%1' could not be found.").arg(key)));
    QVERIFY(!theme.getColor(key).isValid());
}

// setColor replaces a key's colour; the key count does not grow.
void tst_MaterialTheme::setColorReplaces()
{
    QtMaterialTheme theme;
    theme.setColor(QStringLiteral("text"), QColor(Qt::red));
    QCOMPARE(theme.keyCount(), 13);
    QCOMPARE(theme.getColor(QStringLiteral("text")), QColor(Qt::red));
    // "Warning" is not a default key, so this call adds a fourteenth entry instead of replacing
    // one.
    theme.setColor(QStringLiteral("Warning"), QtMaterialColor::red500);
    QCOMPARE(theme.keyCount(), 14);
    QCOMPARE(theme.getColor(QStringLiteral("Warning")), QColor("#f44336"));
}

void tst_MaterialTheme::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("color");
    // Hues with accents take 14 entries each: ten shades from 50 to 900, then A100, A200, A400 and
    // A700. Pink A200 is therefore 14 + 11 = 25 and cyan 500 is 7 * 14 + 5 = 103. From 224 on,
    // brown, blue grey and grey have no accents and take ten each, which puts blue grey 500 at 234
    // + 5 = 239.
    QTest::newRow("0 red 50") << 0 << QColor("#ffebee");
    QTest::newRow("13 red A700") << 13 << QColor("#d50000");
    QTest::newRow("25 pink A200") << 25 << QColor("#ff4081");
    QTest::newRow("103 cyan 500") << 103 << QColor("#00bcd4");
    QTest::newRow("223 deep orange A700") << 223 << QColor("#dd2c00");
    QTest::newRow("224 brown 50") << 224 << QColor("#efebe9");
    QTest::newRow("239 blue grey 500") << 239 << QColor("#607d8b");
    QTest::newRow("253 grey 900") << 253 << QColor("#212121");
    QTest::newRow("254 black") << 254 << QColor("#000000");
    QTest::newRow("255 white") << 255 << QColor("#ffffff");
    QTest::newRow("256 transparent") << 256 << QColor(0, 0, 0, 0);
    QTest::newRow("258 black at 0.87") << 258 << translucent(0, 0, 0, 0.87);
    QTest::newRow("263 white at 0.87") << 263 << translucent(255, 255, 255, 0.87);
}

// The palette holds the 2014 Material colours in their fixed order, then the translucent
// entries.
void tst_MaterialTheme::palette()
{
    QFETCH(int, index);
    QFETCH(QColor, color);
    QCOMPARE(QtMaterialPalette::colors().size(), 265);
    // The cast ties the enumerators' values to positions in the list, so an entry inserted or
    // moved in just one of them shifts the colours after it.
    QCOMPARE(QtMaterialPalette::color(QtMaterialColor(index)), color);
}

// Installing a theme makes it current and the style its parent; the previous one stays
// alive as the style's child.
void tst_MaterialTheme::styleKeepsEveryTheme()
{
    QtMaterialStyle &style = QtMaterialStyle::instance();
    // QPointer turns null when its object is deleted, which lets the check after the second
    // setTheme detect a lost theme without touching freed memory.
    QPointer<QtMaterialTheme> first = new QtMaterialTheme;
    first->setColor(QStringLiteral("primary"), QColor(Qt::green));
    style.setTheme(first);
    QCOMPARE(style.themeColor(QStringLiteral("primary")), QColor(Qt::green));
    auto *second = new QtMaterialTheme;
    second->setColor(QStringLiteral("primary"), QColor(Qt::blue));
    style.setTheme(second);
    QCOMPARE(style.themeColor(QStringLiteral("primary")), QColor(Qt::blue));
    QVERIFY(first);
    QCOMPARE(first->parent(), &style);
}

QTEST_MAIN(tst_MaterialTheme)
#include "tst_materialtheme.moc"
