#include "SignInTestSupport.h"

#include "app/StartupMetaTypes.h"
#include "kit/CustomLineEdit.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialRadioButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Intro.h"
#include "signin/Register.h"
#include "shell/KelvaniDesktop.h"
#include "shell/MessengerMainWindow.h"
#include "appearance/Setting.h"
#include "conversations/SidePanel.h"
#include "support/KeyboardText.h"
#include "support/WebApiServerRig.h"
#include "webapi/ApiKeys.h"

#include <QComboBox>
#include <QLabel>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QThread>
#include <QtTest>

namespace {

// The preferences as the settings database holds them.
QString storedLanguage()
{
    QJsonObject stored;
    MainSettings settings;
    if (!SettingsStore::instance()->loadMainSettings(stored) || !settings.fromDBJson(stored))
        return QString();
    return settings.language();
}

// Whether text in the font shows Latin digits: the interface's Persian cuts draw "0" to "9"
// with the glyphs of the Persian digits.
bool drawsLatinDigits(const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    return raw.isValid()
        && raw.glyphIndexesForString(QStringLiteral("0123456789"))
               != raw.glyphIndexesForString(QStringLiteral("\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"));
}

// What a user reads in a label that may hold markup.
QString shownText(const QLabel *label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

// Replies cross the core thread and TLS; a loaded machine may take a while.
constexpr int kReplyWaitMs = 20000;

} // namespace

class tst_SignInFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInFromAnEmptyDataFolder_data();
    void signInFromAnEmptyDataFolder();
};

void tst_SignInFlow::initTestCase()
{
    registerStartupMetaTypes();
}

// A new user, from an empty data folder, through the application object on the real core, over TLS to the local server with its certificate
// pinned: the Persian wizard opens with the preferences reset and stored, switches to
// English, asks once for the country (which preselects the dial code), registers the
// number, refuses a wrong code, and on the right one the main window comes up before the
// wizard goes. From the switch on, the pages and the session after them show English words
// whole and Latin digits. The next start is signed in and shows no wizard.
void tst_SignInFlow::signInFromAnEmptyDataFolder_data()
{
    QTest::addColumn<bool>("englishBefore");
    QTest::newRow("English in force before the start") << true;
    QTest::newRow("the program's first start") << false;
}

void tst_SignInFlow::signInFromAnEmptyDataFolder()
{
    QFETCH(bool, englishBefore);
    WebApiServerRig rig(true);
    QVERIFY(rig.isReady());
    rig.server.setRoute("/client_country/", ScriptedReply::json({{QStringLiteral("CountryCode"), QStringLiteral("GB")},
                                                                 {QStringLiteral("CountryPrefix"), QStringLiteral("44")},
                                                                 {ApiKeys::ResultCode, 200}}));
    // As a fresh process holds it: nothing stored, no fonts chosen yet.
    SettingsStore::instance()->removeAll();
    Fonts::deleteInstance();
    Globals::mainSettingsInstance()->setLanguage(englishBefore ? LanguageManager::kEnglishWord
                                                               : LanguageManager::kDefaultWord);
    auto desktop = std::make_unique<KelvaniDesktop>();
    QVERIFY(!desktop->isSignedIn());
    QVERIFY(!desktop->mainWindow());
    Register *wizard = desktop->signInWizard();
    QVERIFY(wizard);
    bool wizardUpWhenMainWindowShown = false;
    connect(wizard, &Register::activationCompleted, this, [&] {
        wizardUpWhenMainWindowShown = desktop->mainWindow() && desktop->mainWindow()->isVisible() && wizard->isVisible();
    });
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    QCOMPARE(wizard->size(), QSize(720, 480));
    auto *intro = wizard->findChild<Intro *>();
    QCOMPARE(intro->findChild<QtMaterialFlatButton *>("introButton")->text(), QStringLiteral("شروع کنید"));
    QCOMPARE(Globals::mainSettingsInstance()->language(), LanguageManager::kDefaultWord);
    QTRY_COMPARE_WITH_TIMEOUT(storedLanguage(), LanguageManager::kDefaultWord, kReplyWaitMs);

    QTest::mouseClick(intro->findChild<QtMaterialRadioButton *>("englishButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(storedLanguage(), LanguageManager::kEnglishWord, kReplyWaitMs);
    QTRY_COMPARE(intro->findChild<QtMaterialFlatButton *>("introButton")->text(), QStringLiteral("Start"));
    QCOMPARE(wizard->layoutDirection(), Qt::RightToLeft);

    QVERIFY(shownText(intro->findChild<QLabel *>("termsLabel")).startsWith(QStringLiteral("Version 1.0.15")));

    QTest::mouseClick(intro->findChild<QtMaterialFlatButton *>("introButton"), Qt::LeftButton);
    auto *numberPage = wizard->findChild<EnterMobileNumber *>();
    QVERIFY(numberPage && numberPage->isVisible());
    auto *link = numberPage->findChild<QtMaterialFlatButton *>("connectionSettingButton");
    QVERIFY(link->width() >= link->sizeHint().width());
    QCOMPARE(link->geometry().topLeft(), QPoint(0, 0));
    for (const char *name : {"countryCodeEdit", "phoneNumberEdit"})
        QVERIFY2(drawsLatinDigits(numberPage->findChild<CustomLineEdit *>(name)->font()), name);
    for (const QLabel *label : numberPage->findChildren<QLabel *>("RegiesterPageLabelGrayColor")) {
        if (label->text().contains(QStringLiteral("1.0.15")))
            QVERIFY(drawsLatinDigits(label->font()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(numberPage->findChild<QComboBox *>("countryComboBox")->currentText(),
                              QStringLiteral("United Kingdom"), kReplyWaitMs);
    auto *numberField = numberPage->findChild<CustomLineEdit *>("phoneNumberEdit");
    KeyboardText::type(numberField, QStringLiteral("7700900123"));
    QTest::keyClick(numberField, Qt::Key_Return);

    auto *codePage = wizard->findChild<EnterActivationCode *>();
    QTRY_VERIFY_WITH_TIMEOUT(codePage->isVisible(), kReplyWaitMs);
    QVERIFY(numberPage->isHidden());
    QCOMPARE(codePage->findChild<QLabel *>("RegisterPageLabel")->text(), QStringLiteral("+447700900123"));
    // The number, the countdown and the footer.
    for (const QLabel *label : codePage->findChildren<QLabel *>())
        QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("\\d"))) || drawsLatinDigits(label->font()),
                 qPrintable(label->text()));
    const QList<RecordedRequest> registrations = rig.server.requestsTo("/register/");
    QCOMPARE(registrations.size(), 1);
    QVERIFY(registrations.first().encrypted);
    QCOMPARE(registrations.first().json().value(ApiKeys::PhoneNo).toString(), QStringLiteral("447700900123"));

    auto *codeField = codePage->findChild<CustomLineEdit *>("activationCodeEdit");
    KeyboardText::type(codeField, QStringLiteral("54321"));
    auto *error = codePage->findChild<QLabel *>("EnterMobileError");
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), kReplyWaitMs);
    QCOMPARE(error->text(), QStringLiteral("Code is not valid"));
    QVERIFY(!desktop->mainWindow());

    // After the countdown, a code by voice call: the server takes the request and the page
    // says the call comes.
    for (int tick = 0; tick < EnterActivationCode::kCountdownSeconds; ++tick)
        codePage->updateProgressBar();
    auto *voiceCall = codePage->findChild<QtMaterialFlatButton *>("ivrButton");
    QTRY_VERIFY(voiceCall->isVisible());
    QTest::mouseClick(voiceCall, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(codePage->voiceCallNoticeLabel()->isVisible(), kReplyWaitMs);
    QCOMPARE(codePage->voiceCallNoticeLabel()->text(), QStringLiteral("A voice call will tell you the code shortly."));
    QCOMPARE(rig.server.requestsTo("/ivrRequest/").size(), 1);
    QCOMPARE(rig.server.requestsTo("/ivrRequest/").first().json().value(ApiKeys::PhoneNo).toString(),
             QStringLiteral("447700900123"));

    codeField->clearText();
    KeyboardText::type(codeField, QStringLiteral("12345"));
    QTRY_VERIFY_WITH_TIMEOUT(desktop->mainWindow(), kReplyWaitMs);
    QVERIFY(desktop->mainWindow()->isVisible());
    QVERIFY(wizardUpWhenMainWindowShown);
    QVERIFY(wizard->isHidden());
    // The session after the wizard: the own number in the settings page's header.
    QVERIFY(drawsLatinDigits(desktop->mainWindow()->sidePanel()->settingPage()->numberLabel()->font()));
    QCOMPARE(rig.server.requestsTo("/activation/").size(), 2);
    const QList<RecordedRequest> countries = rig.server.requestsTo("/client_country/");
    QCOMPARE(countries.size(), 1);
    QCOMPARE(countries.first().method, QByteArray("GET"));
    QVERIFY(countries.first().body.isEmpty());

    desktop.reset();
    KelvaniDesktop nextStart;
    QVERIFY(nextStart.isSignedIn());
    QVERIFY(!nextStart.signInWizard());
    QVERIFY(nextStart.mainWindow());
}

QTEST_MAIN(tst_SignInFlow)
#include "tst_signinflow.moc"
