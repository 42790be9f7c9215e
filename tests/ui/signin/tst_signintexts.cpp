/*
 * Checks the sign-in texts from three sides: the strings in the two built catalogues, what the
 * form pages make of result codes, and the colours the style sheet gives them. The string tests
 * ask two translators, loaded once before the first test, directly by context and key and create
 * no page. The result-code test instead installs a language, builds both form pages, hands them
 * the same code and reads their error labels. The colour test shows the pages and counts or
 * samples rendered pixels before and after an error is set. Texts are compared exactly, so a
 * changed blank or invisible character in a catalogue fails a row.
 */
#include "SignInTestSupport.h"

#include "kit/CustomLineEdit.h"
#include "kit/InterfaceResources.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "support/KeyboardText.h"
#include "support/WidgetPixels.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>
#include <QtTest>

using SignInTestSupport::Host;

namespace {

const QString kEnglishCatalogue = QStringLiteral(":/Lng/kelvani_english.qm");
const QString kPersianCatalogue = QStringLiteral(":/Lng/kelvani_persian.qm");

// The character is invisible in an editor, so it is joined in by name. Losing one from the text
// below would fail both the key's own row and the "fa 310" row.
const QString kZwnj = QStringLiteral("\u200c");
// Used by the key table and the result-code table alike, so a new wording is entered once for
// both.
const QString kIpBlockedEnglish = QStringLiteral(
        "Due to sending unauthorized requests from your network, no new request would be accepted in next 15 minutes.");
const QString kIpBlockedPersian = QStringLiteral("به دلیل ارسال درخواست") + kZwnj
                                + QStringLiteral("های غیرمجاز در بازه") + kZwnj
                                + QStringLiteral("ی زمانی کوتاه از شبکه شما، به مدت ۱۵ دقیقه امکان پذیرش درخواست جدید وجود ندارد.");

// Every anchor of the catalogues, character for character: target, then the link text.
const QRegularExpression kAnchor(QStringLiteral(
        "^(.*)<a href=\"([^\"]+)\" style =\"text-decoration:none ;color:#527ea5\" >(.*)</a>$"));

// Asks the given catalogue itself, not the translators installed in the application, so one row
// can check both languages whatever language is in use. A key the context lacks comes back as a
// null string.
QString translated(const QTranslator &catalogue, const char *context, const QString &key)
{
    return catalogue.translate(context, key.toUtf8().constData());
}

// The plain name takes the narrow tolerance of 2; a call that needs a wider one has to name
// WidgetPixels::near and pass its own.
bool near(const QColor &a, const QColor &b)
{
    return WidgetPixels::near(a, b, 2);
}

// How many fully opaque pixels of the picture are that colour.
int pixelsOf(const QImage &image, const QColor &colour)
{
    // Counting goes through near(), so the blended edge pixels of a letter mostly drop out and the
    // count is far below the area of the text. Callers therefore ask for a small minimum or for
    // exactly none.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour))
                ++count;
        }
    }
    return count;
}

} // namespace

// The catalogue members serve lookups only. The language a page shows is set separately through
// SignInTestSupport::useLanguage(), so a test that builds pages must not expect these two members
// to affect them.
class tst_SignInTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void everyKeyInItsContext_data();
    void everyKeyInItsContext();
    void linksKeepTheirForm_data();
    void linksKeepTheirForm();
    void resultCodesInBothLanguages_data();
    void resultCodesInBothLanguages();
    void styleRulesColourTheLabelsAndFields();

private:
    QTranslator m_english;
    QTranslator m_persian;
};

void tst_SignInTexts::initTestCase()
{
    // The catalogue paths start with ":/", which names Qt resources, so the resources must be in
    // place before either load. If a load fails here, Qt Test runs none of the test functions.
    InterfaceResources::ensureLoaded();
    QVERIFY(m_english.load(kEnglishCatalogue));
    QVERIFY(m_persian.load(kPersianCatalogue));
}

void tst_SignInTexts::cleanup()
{
    // Runs after every data row, failed ones included, so a Persian row does not leave its
    // language to the next test. The colour test sets no language of its own.
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_SignInTexts::everyKeyInItsContext_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("persian");
    const auto row = [](const char *context, const char *key, const QString &english, const QString &persian) {
        // The context is part of the row's name because keys recur: "Intro _Version" and
        // "EnterMobileNumber _Version" are different entries with different texts.
        QTest::addRow("%s %s", context, key) << context << key << english << persian;
    };
    row("Intro", "_IntroButton", "Start", QStringLiteral("شروع کنید"));
    // The names of the languages read the same in both catalogues, each written in its own
    // language.
    row("Intro", "_Farsi", QStringLiteral("فارسی"), QStringLiteral("فارسی"));
    row("Intro", "_English", "English", "English");
    // The welcome page puts the number straight after the word: the word brings its blank.
    row("Intro", "_Version", "Version ", QStringLiteral("نسخه "));
    row("Intro", "into_nextbutton", "Next", QStringLiteral("ادامه"));
    row("Intro", "_ErrorNetwork", "Network error", QStringLiteral("عدم برقراری ارتباط"));
    row("EnterMobileNumber", "_EnterMobileNumber", "Regiester your phone number",
        QStringLiteral("شماره تلفن همراه خود را وارد کنید."));
    row("EnterMobileNumber", "_RegistrationInfo", "To complete registration process, a code will be sent to you.",
        QStringLiteral("به منظور تکمیل روند ثبت\u200Cنام یک کد برای شما ارسال خواهد شد."));
    row("EnterMobileNumber", "_WrongCountryCode", "Wrong country code", QStringLiteral("کد کشور نامعتبر"));
    row("EnterMobileNumber", "_ErrorMobileNumberNotValid", "Phone number is not valid",
        QStringLiteral("شماره تلفن معتبر نیست"));
    row("EnterMobileNumber", "_IpBlocked", kIpBlockedEnglish, kIpBlockedPersian);
    row("EnterMobileNumber", "_ForceUpdateError", "Too many update requests",
        QStringLiteral("کلوانی+ دسکتاپ نیاز به به\u200Cروزرسانی دارد ."));
    row("EnterMobileNumber", "_TooManySMSRequest", "Too many SMS requests", QStringLiteral("درخواست پیامک بیش از حد مجاز"));
    // The Persian text brings its own comma and blank while the English one ends in a letter.
    // Since the code's digits follow directly, 310 reads "Internal error310" in English but is set
    // apart in Persian.
    row("EnterMobileNumber", "_InternalError", "Internal error", QStringLiteral("خطای داخلی ، "));
    row("EnterMobileNumber", "_ConnectionType", "Connection type", QStringLiteral("نوع اتصال"));
    // Unlike the welcome page's word, this one has no blank at its end; the form page's footer,
    // "Version 1.0.15", gets its blank from the page.
    row("EnterMobileNumber", "_Version", "Version", QStringLiteral("نسخه"));
    row("EnterActivationCode", "ActivationCode", "Activation code", QStringLiteral("کد فعال\u200Cسازی"));
    row("EnterActivationCode", "ResendActivationCode", "Resend activation code",
        QStringLiteral("ارسال مجدد کد فعال\u200Cسازی"));
    row("EnterActivationCode", "SendActivationCodebyIVR", "Send activation code by IVR",
        QStringLiteral("دریافت کد از طریق تماس صوتی"));
    row("EnterActivationCode", "_submit", "Submit", QStringLiteral("تایید"));
    row("EnterActivationCode", "_ErrorCodeInvalid", "Code is not valid", QStringLiteral("کد وارد شده اشتباه است"));
    row("EnterActivationCode", "_TooManySMSRequest", "Too many SMS requests",
        QStringLiteral("درخواست ارسال بیش از حد مجاز"));
    row("EnterActivationCode", "_TooManyIVRRequest", "Too many VR requsets",
        QStringLiteral("درخواست تماس صوتی بیش از حد مجاز"));
    row("EnterActivationCode", "_InternalError", "Internal error", QStringLiteral("خطای داخلی ، "));
    row("EnterActivationCode", "_ConnectionType", "Connection type", QStringLiteral("نوع اتصال"));
    row("EnterActivationCode", "_Version", "Version", QStringLiteral("نسخه"));
    // The two keys the form pages take from the welcome page live there only.
    row("EnterMobileNumber", "into_nextbutton", "", "");
    row("EnterMobileNumber", "_ErrorNetwork", "", "");
    row("EnterActivationCode", "_ErrorNetwork", "", "");
}

// Both built catalogues hold each sign-in key in the context of the page that shows it,
// spaces, zero-width non-joiners and Arabic punctuation included.
void tst_SignInTexts::everyKeyInItsContext()
{
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(QString, persian);
    // Kept in a variable so that the pointer handed to both lookups stays valid; the context names
    // are plain ASCII.
    const QByteArray contextName = context.toLatin1();
    // A null string equals an empty one here, so the rows expecting "" assert that the key is
    // absent from that context.
    QCOMPARE(translated(m_english, contextName.constData(), key), english);
    QCOMPARE(translated(m_persian, contextName.constData(), key), persian);
}

void tst_SignInTexts::linksKeepTheirForm_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("persian");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("linkText");
    // Only the beginning of the terms link, bullets and doubled blanks included; the notice that
    // follows is checked by its length and its last character.
    const QString terms = QStringLiteral(" \u2022  Term Of Agreement \u2022 ");
    const QString termsFa = QStringLiteral(" \u2022  قوانین و مقررات \u2022 ");
    QTest::newRow("terms, English") << "Intro" << "_TermOfAgreement" << false << "" << "/terms" << terms;
    QTest::newRow("terms, Persian") << "Intro" << "_TermOfAgreement" << true << "" << "/terms" << termsFa;
    QTest::newRow("download, English") << "EnterMobileNumber" << "_DownloadLink" << false << "" << "/"
                                       << "Download new version";
    QTest::newRow("download, Persian") << "EnterMobileNumber" << "_DownloadLink" << true << "" << "/"
                                       << QStringLiteral(" دریافت نسخه جدید ");
    QTest::newRow("wrong number, English") << "EnterActivationCode" << "EditMobileNumber" << false
                                           << "Wrong phone number? " << "" << "  TRY AGAIN ";
    QTest::newRow("wrong number, Persian") << "EnterActivationCode" << "EditMobileNumber" << true
                                           << QStringLiteral("شماره اشتباه است؟ ") << "" << QStringLiteral(" مجدد وارد کنید ");
}

// Each link is one anchor in the one written form, to a secure address: the terms page (with
// its query), the download page; the wrong-number link's target is never opened. The terms
// text ends with the rights notice and one space.
void tst_SignInTexts::linksKeepTheirForm()
{
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(bool, persian);
    QFETCH(QString, before);
    QFETCH(QString, path);
    QFETCH(QString, linkText);
    const QByteArray contextName = context.toLatin1();
    const QString text = translated(persian ? m_persian : m_english, contextName.constData(), key);
    // The pattern is tied to both ends of the text, so nothing may follow the closing tag. Capture
    // 1 is what stands before the anchor, "Wrong phone number? " in the English wrong-number row
    // and empty for the terms and download links; capture 2 is the target and capture 3 the link
    // text.
    const QRegularExpressionMatch match = kAnchor.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), before);
    const QUrl target(match.captured(2));
    QCOMPARE(target.scheme(), QStringLiteral("https"));
    // Rows with an empty path end here, once the anchor's form, the text before it and the scheme
    // are checked.
    if (path.isEmpty())
        return;
    QCOMPARE(target.path(), path);
    if (key == QLatin1String("_TermOfAgreement")) {
        // QUrl keeps the query out of path(), so it needs its own check. Both terms rows expect
        // the same query, the English one too.
        QCOMPARE(target.query(), QStringLiteral("fa"));
        QVERIFY(match.captured(3).startsWith(linkText));
        // One more than the prefix would be just the closing blank; at least one further character
        // has to stand between the two. For a prefix of 20 characters the text must have 22 or
        // more.
        QVERIFY(match.captured(3).size() > linkText.size() + 1);
        QVERIFY(match.captured(3).endsWith(QLatin1Char(' ')));
    } else {
        QCOMPARE(match.captured(3), linkText);
    }
}

void tst_SignInTexts::resultCodesInBothLanguages_data()
{
    // "english" and "default" are the names useLanguage() takes, the second giving Persian. The
    // last two columns are the error line expected on the number page and on the activation code
    // page for the same code.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("numberPage");
    QTest::addColumn<QString>("codePage");
    const QString download = QStringLiteral(
            "<a href=\"https://kelvaniplus.com/\" style =\"text-decoration:none ;color:#527ea5\" >%1</a>");
    const QString internalEn = QStringLiteral("Internal error");
    // The form pages' own contexts have no network error text, as the key table asserts, so this
    // wording comes from the welcome page's context on both pages.
    QTest::newRow("en 100") << "english" << 100 << "Network error" << "Network error";
    // Codes 310 and 311 mirror each other: the number page has a text for the first and the code
    // page for the second, and the other page falls back to the internal error.
    QTest::newRow("en 310") << "english" << 310 << kIpBlockedEnglish << internalEn + "310";
    QTest::newRow("en 311") << "english" << 311 << internalEn + "311" << "Code is not valid";
    // Two catalogue entries make up this line: the update error, a line break, then the whole
    // download anchor with its link text put in for %1.
    QTest::newRow("en 315") << "english" << 315
                            << "Too many update requests<br>" + download.arg(QStringLiteral("Download new version"))
                            << internalEn + "315";
    QTest::newRow("en 330") << "english" << 330 << "Phone number is not valid" << internalEn + "330";
    QTest::newRow("en 333") << "english" << 333 << "Too many SMS requests" << "Too many SMS requests";
    QTest::newRow("en 334") << "english" << 334 << internalEn + "334" << "Too many VR requsets";
    QTest::newRow("en 999") << "english" << 999 << internalEn + "999" << internalEn + "999";
    const QString internalFa = QStringLiteral("خطای داخلی ، ");
    const QString network = QStringLiteral("عدم برقراری ارتباط");
    QTest::newRow("fa 100") << "default" << 100 << network << network;
    QTest::newRow("fa 310") << "default" << 310 << kIpBlockedPersian << internalFa + "310";
    QTest::newRow("fa 311") << "default" << 311 << internalFa + "311" << QStringLiteral("کد وارد شده اشتباه است");
    QTest::newRow("fa 315") << "default" << 315
                            << QStringLiteral("کلوانی+ دسکتاپ نیاز به به\u200Cروزرسانی دارد .<br>")
                                       + download.arg(QStringLiteral(" دریافت نسخه جدید "))
                            << internalFa + "315";
    QTest::newRow("fa 330") << "default" << 330 << QStringLiteral("شماره تلفن معتبر نیست") << internalFa + "330";
    // Both pages list 333, but their Persian texts differ, so a page reading the other's context
    // would fail here though the English row would pass.
    QTest::newRow("fa 333") << "default" << 333 << QStringLiteral("درخواست پیامک بیش از حد مجاز")
                            << QStringLiteral("درخواست ارسال بیش از حد مجاز");
    QTest::newRow("fa 334") << "default" << 334 << internalFa + "334" << QStringLiteral("درخواست تماس صوتی بیش از حد مجاز");
    QTest::newRow("fa 999") << "default" << 999 << internalFa + "999" << internalFa + "999";
}

// What each result code reads on each form page with each catalogue installed; a code a page
// does not list reads as the internal error followed directly by its digits.
void tst_SignInTexts::resultCodesInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(int, code);
    QFETCH(QString, numberPage);
    QFETCH(QString, codePage);
    // The language is chosen before either page exists, so texts taken during construction and
    // texts looked up for the code come from the same catalogue.
    SignInTestSupport::useLanguage(language);
    Host<EnterMobileNumber> mobile;
    Host<EnterActivationCode> activation;
    mobile.page->SetSendMobileError(code);
    activation.page->setActivationError(code);
    // Both pages give their error label the same object name, so each search starts from its own
    // page. The label's raw text is compared, markup included, and the pages need not be shown.
    QCOMPARE(mobile.page->findChild<QLabel *>("EnterMobileError")->text(), numberPage);
    QCOMPARE(activation.page->findChild<QLabel *>("EnterMobileError")->text(), codePage);
}

// The style sheet the wizard carries draws the title in #444444, the error line on #828282
// and a field in the "Error" state in the theme's warning colour, line and text alike.
void tst_SignInTexts::styleRulesColourTheLabelsAndFields()
{
    Host<EnterMobileNumber> mobile;
    mobile.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(mobile.window.get()));
    QLabel *title = mobile.page->findChild<QLabel *>("RegisterPageLabel");
    QVERIFY(pixelsOf(WidgetPixels::render(*title), QColor(0x44, 0x44, 0x44)) > 10);
    mobile.page->SetSendMobileError(330);
    QLabel *error = mobile.page->findChild<QLabel *>("EnterMobileError");
    const QImage errorPixels = WidgetPixels::render(*error);
    // The sample lies near the left edge at half height, on the ground beside the text. It is
    // compared exactly, as a flat ground has no blended pixels.
    QCOMPARE(errorPixels.pixelColor(4, error->height() / 2), QColor(0x82, 0x82, 0x82));
    // The text is white over the grey: its thin strokes blend, but none is darker than the ground.
    int light = 0;
    for (int y = 0; y < errorPixels.height(); ++y) {
        for (int x = 0; x < errorPixels.width(); ++x) {
            const QColor pixel = errorPixels.pixelColor(x, y);
            QVERIFY(pixel.alpha() < 255 || pixel.red() >= 0x82);
            // White over 0x82 passes 0xd0 at a coverage of about 62 percent (130 + 0.62 * 125 is
            // about 208), so this counts the solid parts of strokes. A half-covered pixel, about
            // 192, is left out. Equal channels make sure the pixel is a pure grey or white.
            if (pixel.red() > 0xd0 && pixel.red() == pixel.green() && pixel.green() == pixel.blue())
                ++light;
        }
    }
    QVERIFY(light > 20);

    Host<EnterActivationCode> activation;
    activation.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(activation.window.get()));
    auto *field = activation.page->findChild<CustomLineEdit *>("activationCodeEdit");
    KeyboardText::type(field, QStringLiteral("1234"));
    const QColor warning(0xff, 0x10, 0x10);
    const QImage typed = WidgetPixels::render(*field);
    // The field's line runs along its last pixel row; sampled at mid-width it is still the normal
    // grey.
    QVERIFY(near(typed.pixelColor(field->width() / 2, field->height() - 1), QColor(0xCF, 0xCF, 0xCF)));
    // With no warning colour in the picture beforehand, whatever shows it afterwards was brought
    // by the error.
    QCOMPARE(pixelsOf(typed, warning), 0);
    activation.page->setActivationError(311);
    // The earlier image is a snapshot and does not follow the widget, so the field is rendered
    // again.
    const QImage marked = WidgetPixels::render(*field);
    QVERIFY(near(marked.pixelColor(field->width() / 2, field->height() - 1), warning));
    // The digits, drawn over nothing, keep the warning colour at every coverage.
    int digitPixels = 0;
    // The last row is left out: it holds the line, already checked above, and would otherwise
    // count as digits.
    for (int y = 0; y < field->height() - 1; ++y) {
        for (int x = 0; x < field->width(); ++x) {
            const QColor pixel = marked.pixelColor(x, y);
            if (pixel.alpha() > 128) {
                // The colour is rebuilt without its alpha, because a digit's edges differ from its
                // core in opacity, not in hue. Pixels at half opacity or less are skipped, and the
                // rest get a tolerance of 12 instead of 2.
                QVERIFY(WidgetPixels::near(QColor(pixel.red(), pixel.green(), pixel.blue()), warning, 12));
                ++digitPixels;
            }
        }
    }
    // Without this count the loop would pass on a field that drew no digits at all.
    QVERIFY(digitPixels > 10);
}

QTEST_MAIN(tst_SignInTexts)
#include "tst_signintexts.moc"
