#include "appearance/BackgroundGallery.h"
#include "kit/ThemeHandler.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialStyle.h"
#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "support/ThemeFiles.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray kDefaultKey = QByteArray::fromHex("7E41A09C3B58D2F6E10B94C7A35D8F2E");
const QByteArray kDefaultIv = QByteArray::fromHex("C0D3A7F19E42B6580D1CE7A3F96B2084");

using ThemeFiles::checkSumOf;
using ThemeFiles::userThemeFile;

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A BMP header declaring 10000 x 10000 pixels and carrying none of them.
QByteArray hugeBitmapHeader()
{
    QByteArray header("BM");
    auto put32 = [&header](quint32 value) {
        for (int i = 0; i < 4; ++i)
            header.append(char((value >> (8 * i)) & 0xff));
    };
    auto put16 = [&header](quint16 value) {
        header.append(char(value & 0xff));
        header.append(char(value >> 8));
    };
    put32(62);
    put32(0);
    put32(62);
    put32(40);
    put32(10000);
    put32(10000);
    put16(1);
    put16(1);
    put32(0);
    put32(0);
    put32(2835);
    put32(2835);
    put32(2);
    put32(0);
    put32(0);
    put32(0x00ffffff);
    return header;
}

ThemeHandler *theme()
{
    return ThemeHandler::instance();
}

} // namespace

class tst_ThemeHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startsWithTheStoredTheme_data();
    void startsWithTheStoredTheme();
    void builtInThemesGiveTheirColours_data();
    void builtInThemesGiveTheirColours();
    void colourLookups_data();
    void colourLookups();
    void materialRolesFollowTheTheme_data();
    void materialRolesFollowTheTheme();
    void styleSheetIsResolved();
    void styleSheetApplies();
    void nightThemeOverlaysEveryDefault();
    void themeLines_data();
    void themeLines();
    void versionTest_data();
    void versionTest();
    void checkSum_data();
    void checkSum();
    void validation_data();
    void validation();
    void userThemeSurvivesNightMode();
    void invalidUserThemeChangesNothing();
    void copyAlwaysPadsAndOldCopiesRead();
    void copyKeyComesFromSettings();
    void missingThemeFileFallsBackToDefault();
    void oversizedPictureIsNotDecoded();

private:
    QTemporaryDir m_dir;
};

void tst_ThemeHandler::initTestCase()
{
    // A pinned scale, so the scaled sizes of the sheet are known.
    uiScaleFactor = 1.5;
    QVERIFY(m_dir.isValid());
    // As the application object does first: the theme drives the chat background.
    BackgroundGallery::followTheme();
}

void tst_ThemeHandler::init()
{
    theme()->resetThemeToDefault();
}

void tst_ThemeHandler::startsWithTheStoredTheme_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("output");
    QTest::newRow("default theme") << "defaulttheme" << "defaulttheme #1565c0";
    QTest::newRow("night mode") << "nightmode" << "nightmode #17a2f7";
    QTest::newRow("any other word") << "daylight" << "defaulttheme #1565c0";
    // The copy is tried again at the next start, so the state stays.
    QTest::newRow("user theme without its copy") << "usertheme" << "usertheme #1565c0";
}

// At start the stored "_themeState" picks the theme; a start is a process of its own, with
// a data folder of its own.
void tst_ThemeHandler::startsWithTheStoredTheme()
{
    QFETCH(QString, stored);
    QFETCH(QString, output);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(TestSupport::builtProgram(QStringLiteral("tools/testprograms/kelvani-testprogram")),
                {QStringLiteral("theme"), stored});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), output);
}

void tst_ThemeHandler::builtInThemesGiveTheirColours_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("nightValue");
    QTest::newRow("primary_color") << "primary_color" << "#1565C0" << "#17a2f7";
    QTest::newRow("text_primary_color") << "text_primary_color" << "#262626" << "#ffffff";
    QTest::newRow("recycler_item_hover") << "recycler_item_hover" << "#19000000" << "#14FFFFFF";
    QTest::newRow("control bubble, rgba form") << "control_message_bubble_background_color" << "rgba(0,0,0,20%)"
                                               << "#b37E93A0";
    QTest::newRow("scrollbar_handle_color") << "scrollbar_handle_color" << "#d9d9d9" << "rgba(59, 97, 120, 70%)";
    QTest::newRow("bottom_navigation_shadow_color") << "bottom_navigation_shadow_color" << "#d9d9d9" << "#2b4655";
}

// The default and night themes carry the same 75 variables with their own values, and the
// night theme brings its background picture.
void tst_ThemeHandler::builtInThemesGiveTheirColours()
{
    QFETCH(QString, variable);
    QFETCH(QString, defaultValue);
    QFETCH(QString, nightValue);
    QCOMPARE(theme()->themeState(), QStringLiteral("defaulttheme"));
    QCOMPARE(theme()->variables().size(), 75);
    QCOMPARE(theme()->variables().value(variable), defaultValue);

    theme()->activateNightMode();
    QCOMPARE(theme()->themeState(), QStringLiteral("nightmode"));
    QCOMPARE(theme()->variables().size(), 76);
    QCOMPARE(theme()->variables().value(variable), nightValue);
    const QImage background = BackgroundGallery::instance()->backgroundImage();
    QCOMPARE(background.size(), QSize(1919, 1920));
    QCOMPARE(Globals::mainSettings().chatBackgroundPath(), QStringLiteral("themeBackground"));
}

void tst_ThemeHandler::colourLookups_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("name");
    QTest::newRow("a hex colour") << "primary_color" << QColor(0x15, 0x65, 0xC0) << "#1565C0";
    QTest::newRow("alpha first") << "recycler_item_hover" << QColor(0, 0, 0, 0x19) << "#19000000";
    QTest::newRow("an SVG name") << "file_preview_text_color" << QColor(Qt::white) << "white";
    // Read as the style sheet reads them: a half-dark veil, not an invalid colour that
    // paints solid black (a selected sticker became a black square).
    QTest::newRow("the rgba form with a percentage alpha") << "message_item_hover" << QColor(17, 28, 34, 128)
                                                           << "rgba(17, 28, 34 ,50%)";
    QTest::newRow("the rgba form of a 90% black") << "connection_status_background_color" << QColor(0, 0, 0, 230)
                                                  << "rgba(0,0,0,90%)";
    QTest::newRow("no such variable") << "no_such_variable" << QColor(0, 0, 0, 0) << "white";
}

// Drawing code reads a variable as a colour (transparent when absent) or as its text
// ("white" when absent).
void tst_ThemeHandler::colourLookups()
{
    QFETCH(QString, variable);
    QFETCH(QColor, color);
    QFETCH(QString, name);
    QCOMPARE(theme()->getColor(variable), color);
    QCOMPARE(theme()->getColorName(variable), name);
    QVERIFY(!theme()->variables().contains(QStringLiteral("no_such_variable")));
}

void tst_ThemeHandler::materialRolesFollowTheTheme_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QColor>("day");
    QTest::addColumn<QColor>("night");
    QTest::newRow("primary") << "primary" << QColor("#1565C0") << QColor("#17a2f7");
    QTest::newRow("secondary") << "secondary" << QColor("#FFFFFF") << QColor("#FFFFFF");
    QTest::newRow("tertiary") << "tertiary" << QColor("#79A85E") << QColor("#17a2f7");
    QTest::newRow("text") << "text" << QColor("#262626") << QColor("#ffffff");
    QTest::newRow("Warning") << "Warning" << QColor("#ff1010") << QColor("#ff1010");
    QTest::newRow("gray") << "gray" << QColor("#737373") << QColor("#b3b3b3");
    QTest::newRow("lightgray") << "lightgray" << QColor("#737373") << QColor("#b3b3b3");
    QTest::newRow("hover") << "hover" << QColor("#19000000") << QColor("#14FFFFFF");
    QTest::newRow("opqtxt") << "opqtxt" << QColor("#ffffff") << QColor("#ffffff");
    QTest::newRow("opqicon") << "opqicon" << QColor("#262626") << QColor("#ffffff");
    QTest::newRow("disabledFg") << "disabledFg" << QColor(128, 128, 128) << QColor(128, 128, 128);
    QTest::newRow("disabledBg") << "disabledBg" << QColor(160, 160, 164) << QColor(160, 160, 164);
    QTest::newRow("accent3 keeps its default") << "accent3" << QColor("#9e9e9e") << QColor("#9e9e9e");
}

// Each applied theme installs a kit theme whose roles come from its variables.
void tst_ThemeHandler::materialRolesFollowTheTheme()
{
    QFETCH(QString, key);
    QFETCH(QColor, day);
    QFETCH(QColor, night);
    QCOMPARE(QtMaterialStyle::instance().themeColor(key), day);
    theme()->activateNightMode();
    QCOMPARE(QtMaterialStyle::instance().themeColor(key), night);
}

// The built sheet keeps no variable marker and no scale word, in either theme: every
// variable the template names exists, and sizes are written at the pinned scale 1.5.
void tst_ThemeHandler::styleSheetIsResolved()
{
    for (bool night : {false, true}) {
        if (night)
            theme()->activateNightMode();
        const QString sheet = theme()->styleSheet();
        QVERIFY2(!sheet.contains(QStringLiteral("var(")), qPrintable(sheet.mid(sheet.indexOf(QStringLiteral("var(")), 60)));
        QVERIFY(!sheet.contains(QStringLiteral("scale<")));
        QVERIFY(sheet.contains(QStringLiteral("border-radius: 22px; border-bottom-left-radius: 7px;")));
        QVERIFY(sheet.contains(QStringLiteral("margin: -6px 0;")));
        QVERIFY(sheet.contains(night ? QStringLiteral("color: #17a2f7") : QStringLiteral("color: #1565C0")));
    }
}

// The sheet parses and styles by object name: a label named PrimaryColoredText takes the
// theme's primary text colour, in both themes.
void tst_ThemeHandler::styleSheetApplies()
{
    // Both windows live to the end: the style sheet's rule cache is keyed by widget address,
    // and a label made where a deleted one lay could be styled from the old entry.
    QWidget windows[2];
    for (bool night : {false, true}) {
        if (night)
            theme()->activateNightMode();
        QWidget &window = windows[night ? 1 : 0];
        window.setStyleSheet(theme()->styleSheet());
        auto *label = new QLabel(&window);
        label->setObjectName(QStringLiteral("PrimaryColoredText"));
        label->ensurePolished();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(night ? "#ffffff" : "#262626"));
    }
}

// Loading the night theme reports every name it shares with the defaults as repeated.
void tst_ThemeHandler::nightThemeOverlaysEveryDefault()
{
    QSignalSpy repeated(theme(), &ThemeHandler::repeatedvariable);
    theme()->activateNightMode();
    QCOMPARE(repeated.count(), 75);
}

void tst_ThemeHandler::themeLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("syntaxError");
    QTest::newRow("a variable") << QByteArray("link_color=#123456") << "link_color" << "#123456" << false;
    QTest::newRow("spaces stay in name and value") << QByteArray("a = b") << "a " << " b" << false;
    QTest::newRow("CR LF line end") << QByteArray("link_color=#654321\r") << "link_color" << "#654321" << false;
    QTest::newRow("Image drops its padding") << QByteArray("Image=QUJD==") << "Image" << "QUJD" << false;
    QTest::newRow("two = is an error") << QByteArray("a=b=c") << "a" << "" << true;
    QTest::newRow("a blank line is an error") << QByteArray("") << "" << "" << true;
    QTest::newRow("a value ending the rule") << QByteArray("link_color=red; background: red") << "link_color"
                                             << "#3387E2" << true;
    QTest::newRow("a value closing the block") << QByteArray("link_color=red} QWidget { color: red") << "link_color"
                                               << "#3387E2" << true;
    QTest::newRow("a value fetching a picture") << QByteArray("link_color=url(/etc/passwd)") << "link_color"
                                                << "#3387E2" << true;
    QTest::newRow("a value opening a comment") << QByteArray("link_color=red /*") << "link_color" << "#3387E2"
                                               << true;
}

// Each line is name=value split at every "="; other lines (except "Image") are syntax
// errors; values that could inject style-sheet syntax are refused as syntax errors too,
// leaving the default.
void tst_ThemeHandler::themeLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, syntaxError);
    const QString path = m_dir.filePath(QStringLiteral("lines.KDTheme"));
    QVERIFY(writeFile(path, "first=1\n" + line + "\nlast=2\n"));
    QSignalSpy errors(theme(), &ThemeHandler::syntaxerror);
    LogCapture log(Logger::Warning);
    theme()->loadThemeFile(path, false);
    // A refused value leaves a warning naming the variable and the line.
    if (value == QStringLiteral("#3387E2"))
        QCOMPARE(log.linesWith(QStringLiteral("refused the value of link_color on line 2")).size(), 1);
    const QVariantList errorLines = errors.isEmpty() ? QVariantList() : errors.last();
    QCOMPARE(!errorLines.isEmpty() && errorLines.first().toInt() == 2, syntaxError);
    QCOMPARE(theme()->variables().value(variable), value);
    QCOMPARE(theme()->variables().value(QStringLiteral("last")), QStringLiteral("2"));
}

void tst_ThemeHandler::versionTest_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0.16.0") << "0.16.0" << true;
    QTest::newRow("1.0.0") << "1.0.0" << true;
    QTest::newRow("0.16.3") << "0.16.3" << true;
    QTest::newRow("with its CR LF") << "0.16.0\r\n" << true;
    QTest::newRow("0.9.5 is numerically lower") << "0.9.5" << false;
    QTest::newRow("0.15.99") << "0.15.99" << false;
    QTest::newRow("two parts") << "0.16" << false;
    QTest::newRow("four parts") << "0.16.0.1" << false;
    QTest::newRow("words count as 0") << "x.16.0" << true;
}

void tst_ThemeHandler::versionTest()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    QCOMPARE(ThemeHandler::isVersionGreater(version), accepted);
}

void tst_ThemeHandler::checkSum_data()
{
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("one line counts twice") << QByteArray("52327c6c8e0c02d4747c4ae2f0a084d838a0b03a") << "x=abc\n"
                                           << true;
    QTest::newRow("two lines") << QByteArray("fbcbbaa2d512833e2eba6f5368f04644d47088d7") << "x=abc\ny=abc" << true;
    QTest::newRow("upper case and a line break")
        << QByteArray("FBCBBAA2D512833E2EBA6F5368F04644D47088D7\n") << "x=abc\ny=abc" << true;
    QTest::newRow("lines without one = do not count")
        << QByteArray("52327c6c8e0c02d4747c4ae2f0a084d838a0b03a") << "# comment\nx=abc\n\nImage=QQ==\n" << true;
    QTest::newRow("a changed value") << QByteArray("52327c6c8e0c02d4747c4ae2f0a084d838a0b03a") << "x=abd" << false;
    QTest::newRow("no counted line, no digits") << QByteArray("\n") << "# nothing" << true;
    QTest::newRow("no counted line, some digits") << QByteArray("00") << "# nothing" << false;
}

void tst_ThemeHandler::checkSum()
{
    QFETCH(QByteArray, expected);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(ThemeHandler::computeCheckSum(expected, text), matches);
}

void tst_ThemeHandler::validation_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    const QByteArray variables = "# my theme\nprimary_color=#123456\nlink_color=#654321\n";
    const QByteArray good = userThemeFile(variables);
    QTest::newRow("version and checksum") << good << true;
    QTest::newRow("CR LF after the version") << QByteArray(good).replace("0.16.0\n", "0.16.0\r\n") << true;
    QTest::newRow("no version line") << QByteArray("name=mine\ncheckSum=" + checkSumOf(variables) + "\n" + variables)
                                     << true;
    QTest::newRow("a changed value") << QByteArray(good).replace("#123456", "#123457") << false;
    QTest::newRow("a changed comment") << QByteArray(good).replace("my theme", "our theme") << true;
    QTest::newRow("an old version") << userThemeFile(variables, "0.15.9") << false;
    QTest::newRow("no checkSum line") << QByteArray("version=0.16.0\n" + variables) << false;
    QTest::newRow("a malformed checksum line") << QByteArray(good).replace("checkSum=", "checkSum==") << false;
    QTest::newRow("a line of two values") << userThemeFile(variables + "x=a=b\n") << false;
    QTest::newRow("a value that closes a rule") << userThemeFile(variables + "x=#fff; color:red\n") << false;
    QTest::newRow("a value that fetches a picture") << userThemeFile(variables + "x=url(http://h/p.png)\n") << false;
}

// A user theme file is accepted only with a version of at least 0.16.0 (when it names one),
// a checksum that matches the rest of the file, and no line the loader would drop.
void tst_ThemeHandler::validation()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    const QString path = m_dir.filePath(QStringLiteral("validation.KDTheme"));
    QVERIFY(writeFile(path, content));
    QCOMPARE(ThemeHandler::validateThemeFile(path), valid);
    QVERIFY(!ThemeHandler::validateThemeFile(m_dir.filePath(QStringLiteral("missing.KDTheme"))));
}

// A valid user theme applies 300 ms later, is kept as an encrypted private copy, survives
// night mode on and off (read back from the copy) and brings the background back.
void tst_ThemeHandler::userThemeSurvivesNightMode()
{
    const QString path = m_dir.filePath(QStringLiteral("mine.KDTheme"));
    QVERIFY(writeFile(path, userThemeFile("primary_color=#123456\n")));
    QSignalSpy updated(theme(), &ThemeHandler::cssUpdated);

    QVERIFY(theme()->setUserThemeFile(path));
    QCOMPARE(updated.count(), 0);
    QTRY_COMPARE(theme()->themeState(), QStringLiteral("usertheme"));
    QCOMPARE(theme()->getColor(QStringLiteral("primary_color")), QColor("#123456"));
    QCOMPARE(QtMaterialStyle::instance().themeColor(QStringLiteral("primary")), QColor("#123456"));
    const QByteArray copy = readFile(ThemeHandler::userThemeCopyPath());
    QVERIFY(!copy.isEmpty());
    QVERIFY(!copy.contains("#123456"));
    QVERIFY(theme()->styleSheet().contains(QStringLiteral("#123456")));
    const QString background = Globals::mainSettings().chatBackgroundPath();

    theme()->activateNightMode();
    QCOMPARE(Globals::mainSettings().lastThemeState(), QStringLiteral("userthemewasloaded"));
    QCOMPARE(theme()->getColor(QStringLiteral("primary_color")), QColor("#17a2f7"));
    // The user's theme file may be gone by now: the copy is what comes back.
    QVERIFY(QFile::remove(path));
    theme()->leaveNightMode();
    QCOMPARE(theme()->themeState(), QStringLiteral("usertheme"));
    QCOMPARE(theme()->getColor(QStringLiteral("primary_color")), QColor("#123456"));
    QCOMPARE(Globals::mainSettings().chatBackgroundPath(), background);
}

// An invalid user theme changes neither the theme, its state nor the copy.
void tst_ThemeHandler::invalidUserThemeChangesNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("bad.KDTheme"));
    QVERIFY(writeFile(path, QByteArray(userThemeFile("primary_color=#123456\n")).replace("#123456", "#000000")));
    const QByteArray copyBefore = readFile(ThemeHandler::userThemeCopyPath());
    QVERIFY(!theme()->setUserThemeFile(path));
    QTest::qWait(400);
    QCOMPARE(theme()->themeState(), QStringLiteral("defaulttheme"));
    QCOMPARE(readFile(ThemeHandler::userThemeCopyPath()), copyBefore);
}

// The copy always carries padding, so a theme whose text fills whole blocks and ends like
// padding comes back byte for byte; a copy written without padding is still read.
void tst_ThemeHandler::copyAlwaysPadsAndOldCopiesRead()
{
    const QByteArray plain = QByteArray("link_color=#aaaaaa\nx=") + QByteArray(10, 'y') + "\x01";
    QCOMPARE(plain.size() % 16, 0);
    const QString path = m_dir.filePath(QStringLiteral("blocks.KDTheme"));
    QVERIFY(writeFile(path, plain));
    theme()->storeUserThemeCopy(path);
    const QByteArray copy = readFile(ThemeHandler::userThemeCopyPath());
    QCOMPARE(copy.size(), plain.size() + 16);
    QCOMPARE(QFileInfo(ThemeHandler::userThemeCopyPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QCOMPARE(CryptoHelper::decrypt(copy, kDefaultKey, kDefaultIv, CryptoHelper::AES128CBC), plain);

    const QByteArray oldPlain = "link_color=#bbbbbb\n";
    QVERIFY(writeFile(ThemeHandler::userThemeCopyPath(),
                      CryptoHelper::encrypt(oldPlain, kDefaultKey, kDefaultIv, CryptoHelper::AES128CBC)));
    theme()->loadThemeFile(ThemeHandler::userThemeCopyPath(), true);
    QCOMPARE(theme()->variables().value(QStringLiteral("link_color")), QStringLiteral("#bbbbbb"));
}

// The copy's key and IV are settings with the built-in values as defaults; a malformed
// setting falls back to them.
void tst_ThemeHandler::copyKeyComesFromSettings()
{
    const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    SettingsStore::instance()->setSetting(ThemeHandler::kCopyKeySetting, QString::fromLatin1(key.toHex()));
    const QString path = m_dir.filePath(QStringLiteral("keyed.KDTheme"));
    QVERIFY(writeFile(path, "link_color=#cccccc\n"));
    theme()->storeUserThemeCopy(path);
    const QByteArray copy = readFile(ThemeHandler::userThemeCopyPath());
    QCOMPARE(CryptoHelper::decrypt(copy, key, kDefaultIv, CryptoHelper::AES128CBC), QByteArray("link_color=#cccccc\n"));

    SettingsStore::instance()->setSetting(ThemeHandler::kCopyKeySetting, QStringLiteral("not hex"));
    theme()->storeUserThemeCopy(path);
    QCOMPARE(CryptoHelper::decrypt(readFile(ThemeHandler::userThemeCopyPath()), kDefaultKey, kDefaultIv,
                                   CryptoHelper::AES128CBC),
             QByteArray("link_color=#cccccc\n"));
    SettingsStore::instance()->removeSetting(ThemeHandler::kCopyKeySetting);
}

// A theme file that cannot be opened reports it once and leaves the default theme.
void tst_ThemeHandler::missingThemeFileFallsBackToDefault()
{
    QSignalSpy notFound(theme(), &ThemeHandler::themefileNotFound);
    theme()->loadThemeFile(m_dir.filePath(QStringLiteral("gone.KDTheme")), true);
    QCOMPARE(notFound.count(), 1);
    QCOMPARE(theme()->variables().value(QStringLiteral("primary_color")), QStringLiteral("#1565C0"));
    QCOMPARE(theme()->themeState(), QStringLiteral("defaulttheme"));
}

// A theme's picture is measured before it is decoded: one declaring 100 megapixels is
// never decoded and the gallery keeps its picture.
void tst_ThemeHandler::oversizedPictureIsNotDecoded()
{
    theme()->activateNightMode();
    const QImage before = BackgroundGallery::instance()->backgroundImage();
    QVERIFY(!before.isNull());
    const QByteArray variables = "Image=" + hugeBitmapHeader().toBase64().replace("=", "") + "\n";
    const QString path = m_dir.filePath(QStringLiteral("huge.KDTheme"));
    QVERIFY(writeFile(path, userThemeFile(variables)));
    LogCapture log(Logger::Warning);
    QVERIFY(theme()->setUserThemeFile(path));
    QTRY_COMPARE(theme()->themeState(), QStringLiteral("usertheme"));
    QCOMPARE(BackgroundGallery::instance()->backgroundImage(), before);
    QCOMPARE(log.linesWith(QStringLiteral("refused a 10000 x 10000 picture")).size(), 1);
}

QTEST_MAIN(tst_ThemeHandler)
#include "tst_themehandler.moc"
