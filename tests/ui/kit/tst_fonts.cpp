#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QString kAsciiDigits = QStringLiteral("0123456789");
const QString kPersianDigits = QString::fromUtf8("۰۱۲۳۴۵۶۷۸۹");

// Loads the font service afresh with a family and a language, as a new start would.
void startFonts(int family, const QString &language)
{
    Globals::mainSettingsInstance()->setFont(family);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
    Fonts::instance();
}

// The largest point size whose line height is the largest one not above target, measured
// here independently of the service's tables; 0 when no height fits.
int expectedPointSize(const QFont &base, int target)
{
    int bestHeight = 0;
    int bestPointSize = 0;
    QFont font = base;
    for (int pointSize = 1; pointSize <= 100; ++pointSize) {
        font.setPointSize(pointSize);
        const int height = QFontMetrics(font).height();
        if (height <= target && height >= bestHeight) {
            bestHeight = height;
            bestPointSize = pointSize;
        }
    }
    return bestPointSize;
}

QImage rendered(const QFont &font, const QString &text)
{
    QFont sized = font;
    sized.setPixelSize(40);
    QImage image(400, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(sized);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The text drawn on a fixed baseline, so fonts of different line heights draw the same
// glyphs at the same place.
QImage renderedOnBaseline(const QFont &font, const QString &text)
{
    QFont sized = font;
    sized.setPixelSize(40);
    QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(sized);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 60), text);
    return image;
}

} // namespace

class tst_Fonts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void answersFromHeightTables_data();
    void answersFromHeightTables();
    void belowTheSmallestHeight();
    void aboveTheLargestHeight();
    void englishUsesLatinDigitCuts_data();
    void englishUsesLatinDigitCuts();
    void persianCutDrawsPersianDigits_data();
    void persianCutDrawsPersianDigits();
    void persianLinesFitTheirHeight_data();
    void persianLinesFitTheirHeight();
    void latinLettersAreBundled_data();
    void latinLettersAreBundled();
    void familiesAreTheBundledOnes_data();
    void familiesAreTheBundledOnes();
};

void tst_Fonts::cleanup()
{
    Fonts::deleteInstance();
}

void tst_Fonts::answersFromHeightTables_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("target");
    QTest::newRow("sans 21 regular") << 0 << 21 << false << 21;
    QTest::newRow("sans 31 bold") << 0 << 31 << true << 31;
    QTest::newRow("naskh 21 looks up 19") << 1 << 21 << false << 19;
    QTest::newRow("naskh 28 bold looks up 25") << 1 << 28 << true << 25;
    QTest::newRow("open sans 21 at the Persian line height") << 2 << 21 << false << 21;
    QTest::newRow("unknown family stands in with sans") << 7 << 21 << false << 21;
}

// A request is answered by the cut at the largest point size whose line height is the
// largest one not above the request times the family's factor.
void tst_Fonts::answersFromHeightTables()
{
    QFETCH(int, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(int, target);
    startFonts(family, QStringLiteral("default"));
    const QFont font = Fonts::getFont(pixels, bold);
    QFont base = font;
    QCOMPARE(font.pointSize(), expectedPointSize(base, target));
    QVERIFY(QFontMetrics(font).height() <= target);
    QVERIFY(font.family().startsWith(QStringLiteral("Kelvani ")));
    QCOMPARE(font.family().endsWith(QStringLiteral("Bold")), bold);
}

// Below the smallest measured height the family comes at the default point size.
void tst_Fonts::belowTheSmallestHeight()
{
    startFonts(0, QStringLiteral("default"));
    const QFont font = Fonts::getFont(0, false);
    QCOMPARE(font.family(), QStringLiteral("Kelvani Sans"));
    QCOMPARE(font.pointSize(), QFont(font.family()).pointSize());
}

// A request above every measured height gets the largest one.
void tst_Fonts::aboveTheLargestHeight()
{
    startFonts(0, QStringLiteral("default"));
    const QFont font = Fonts::getFont(1000, true);
    QCOMPARE(font.family(), QStringLiteral("Kelvani Sans Bold"));
    QCOMPARE(font.pointSize(), expectedPointSize(font, 1000));
}

void tst_Fonts::englishUsesLatinDigitCuts_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("same");
    QTest::newRow("English, sans") << 0 << "english" << true;
    QTest::newRow("English, naskh") << 1 << "english" << true;
    QTest::newRow("Persian, sans") << 0 << "default" << false;
    QTest::newRow("Persian, open sans") << 2 << "default" << false;
}

// In the English interface the ordinary cuts are the "(EngNum)" ones; in Persian they
// differ, for Open Sans too, which has no Persian digits of its own.
void tst_Fonts::englishUsesLatinDigitCuts()
{
    QFETCH(int, family);
    QFETCH(QString, language);
    QFETCH(bool, same);
    startFonts(family, language);
    for (bool bold : {false, true}) {
        QCOMPARE(Fonts::getFont(21, bold) == Fonts::getEngNumFont(21, bold), same);
        QVERIFY(Fonts::getEngNumFont(21, bold).family().contains(QStringLiteral("EngNum"))
                || (family == 2 && language == QLatin1String("english")));
    }
}

void tst_Fonts::persianCutDrawsPersianDigits_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("sans") << 0 << false;
    QTest::newRow("sans bold") << 0 << true;
    QTest::newRow("naskh") << 1 << false;
    QTest::newRow("naskh bold") << 1 << true;
    QTest::newRow("open sans") << 2 << false;
    QTest::newRow("open sans bold") << 2 << true;
}

// The Persian interface's cut draws "0123456789" exactly as the Persian digits, whatever
// the family, and the "(EngNum)" cut draws them as Latin digits.
void tst_Fonts::persianCutDrawsPersianDigits()
{
    QFETCH(int, family);
    QFETCH(bool, bold);
    startFonts(family, QStringLiteral("default"));
    const QFont persian = Fonts::getFont(21, bold);
    const QFont latin = Fonts::getEngNumFont(21, bold);
    const QImage asciiInPersianCut = rendered(persian, kAsciiDigits);
    QCOMPARE(asciiInPersianCut, rendered(latin, kPersianDigits));
    QVERIFY(asciiInPersianCut != rendered(latin, kAsciiDigits));
}

void tst_Fonts::persianLinesFitTheirHeight_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("bold");
    for (int family = 0; family < 3; ++family) {
        for (bool bold : {false, true}) {
            const QByteArray name = QByteArray::number(family) + (bold ? " bold" : "");
            QTest::newRow(name) << family << bold;
        }
    }
}

// In the Persian interface every family's line holds the dots above and below Persian
// letters: a label sized by the font's metrics cuts nothing of its text.
void tst_Fonts::persianLinesFitTheirHeight()
{
    QFETCH(int, family);
    QFETCH(bool, bold);
    startFonts(family, QStringLiteral("default"));
    for (const bool engNum : {false, true}) {
        const QFont font = engNum ? Fonts::getEngNumFont(31, bold) : Fonts::getFont(31, bold);
        const QFontMetrics metrics(font);
        const QString text = QString::fromUtf8("تنظیمات جستجو پیش‌نمایش ۱۲ 12 Ág");
        const int margin = metrics.height();
        QImage image(metrics.horizontalAdvance(text) + 8, 3 * margin, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(4, margin + metrics.ascent(), text);
        }
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 160) {
                    top = qMin(top, y);
                    bottom = y;
                    break;
                }
            }
        }
        QVERIFY(bottom >= 0);
        QVERIFY2(top >= margin && bottom < margin + metrics.height(),
                 qPrintable(QStringLiteral("%1: ink %2..%3 outside the line %4..%5")
                                .arg(font.family()).arg(top).arg(bottom).arg(margin).arg(margin + metrics.height())));
    }
}

void tst_Fonts::latinLettersAreBundled_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("latinFamily");
    QTest::newRow("sans") << 0 << false << "Kelvani Open Sans";
    QTest::newRow("naskh bold") << 1 << true << "Kelvani Open Sans Bold";
}

// The Arabic families have no Latin letters: the bundled Open Sans draws them, not
// whatever font the machine has installed.
void tst_Fonts::latinLettersAreBundled()
{
    QFETCH(int, family);
    QFETCH(bool, bold);
    QFETCH(QString, latinFamily);
    startFonts(family, QStringLiteral("default"));
    const QString text = QStringLiteral("Kelvani");
    QCOMPARE(renderedOnBaseline(Fonts::getFont(21, bold), text), renderedOnBaseline(QFont(latinFamily), text));
}

void tst_Fonts::familiesAreTheBundledOnes_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("regular");
    QTest::addColumn<QString>("engNumBold");
    QTest::newRow("0") << 0 << "Kelvani Sans" << "Kelvani Sans EngNum Bold";
    QTest::newRow("1") << 1 << "Kelvani Naskh" << "Kelvani Naskh EngNum Bold";
    QTest::newRow("2") << 2 << "Kelvani Open Sans Persian" << "Kelvani Open Sans Persian EngNum Bold";
}

// Each "_font" value loads its own bundled family, whatever the machine has installed.
void tst_Fonts::familiesAreTheBundledOnes()
{
    QFETCH(int, family);
    QFETCH(QString, regular);
    QFETCH(QString, engNumBold);
    startFonts(family, QStringLiteral("default"));
    QCOMPARE(Fonts::getFont(21, false).family(), regular);
    QCOMPARE(Fonts::getEngNumFont(21, true).family(), engNumBold);
    QCOMPARE(QFontInfo(Fonts::getFont(21, false)).family(), regular);
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"
