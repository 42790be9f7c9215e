#include "SignInTestSupport.h"

#include "kit/CustomLineEdit.h"
#include "signin/EnterActivationCode.h"
#include "signin/EnterMobileNumber.h"
#include "signin/Intro.h"
#include "signin/Register.h"
#include "support/KeyboardText.h"
#include "support/LogCapture.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Where the wizard stands when a result arrives.
enum class Stage { Number, Code, BackAtNumber };

// Stands in for the web API's result signal.
class ResultSource : public QObject
{
    Q_OBJECT
signals:
    void result(ApiProcedure::Type procedure, int result);
};

} // namespace

Q_DECLARE_METATYPE(Stage)

class tst_Register : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnTheIntroAtItsSize();
    void answersBeforeThePagesAreIgnored();
    void resultGoesToThePageShowing_data();
    void resultGoesToThePageShowing();
    void activationCompletesBeforeHiding();
    void signedInWizardHearsNothingMore();
    void codeGoesToTheNumberRegistered();
    void pageRequestsBecomeCoreRequests();

private:
    EnterMobileNumber *numberPage() const { return m_wizard->findChild<EnterMobileNumber *>(); }
    EnterActivationCode *codePage() const { return m_wizard->findChild<EnterActivationCode *>(); }
    CustomLineEdit *numberEdit() const { return numberPage()->findChild<CustomLineEdit *>("phoneNumberEdit"); }
    static QLabel *errorOf(QWidget *page) { return page->findChild<QLabel *>("EnterMobileError"); }
    QString numberShown() const { return codePage()->findChild<QLabel *>("RegisterPageLabel")->text(); }
    // Intro left, the number typed and sent.
    void sendNumber(const QString &digits);
    // ... and registered: the code page shows.
    void reachCodePage();

    std::unique_ptr<Register> m_wizard;
};

void tst_Register::initTestCase()
{
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_Register::init()
{
    m_wizard = std::make_unique<Register>();
    m_wizard->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_wizard.get()));
}

void tst_Register::cleanup()
{
    m_wizard.reset();
}

void tst_Register::sendNumber(const QString &digits)
{
    m_wizard->introNextClicked();
    KeyboardText::type(numberEdit(), digits);
    QTest::keyClick(numberEdit(), Qt::Key_Return);
}

void tst_Register::reachCodePage()
{
    sendNumber(QStringLiteral("9121234567"));
    m_wizard->apiResult(ApiProcedure::Register, 200);
    QVERIFY(!codePage()->isHidden());
}

// The wizard is a fixed right-to-left window whatever the language, showing the welcome page
// over its whole area and nothing else yet.
void tst_Register::opensOnTheIntroAtItsSize()
{
    QCOMPARE(m_wizard->size(), QSize(720, 480));
    QCOMPARE(m_wizard->minimumSize(), m_wizard->maximumSize());
    QCOMPARE(m_wizard->layoutDirection(), Qt::RightToLeft);
    auto *intro = m_wizard->findChild<Intro *>();
    QVERIFY(intro->isVisible());
    QCOMPARE(intro->geometry(), QRect(0, 0, 720, 480));
    QVERIFY(!numberPage());
    QVERIFY(!codePage());
}

// A result or a dial code that arrives before the form pages exist has no page to go to:
// nothing changes but a warning each, and the pages made later start as usual.
void tst_Register::answersBeforeThePagesAreIgnored()
{
    QSignalSpy completed(m_wizard.get(), &Register::activationCompleted);
    LogCapture log(Logger::Warning);
    m_wizard->countryPrefix(QStringLiteral("44"));
    m_wizard->apiResult(ApiProcedure::Register, 200);
    m_wizard->apiResult(ApiProcedure::Activation, 200);
    m_wizard->apiResult(ApiProcedure::Register, 330);
    const QStringList ignored = log.linesWith(QStringLiteral(" | ignored "));
    QCOMPARE(ignored.size(), 4);
    for (const QString &line : ignored)
        QVERIFY2(line.contains(QStringLiteral("] Register::")), qPrintable(line));
    QVERIFY(m_wizard->isVisible());
    QCOMPARE(completed.count(), 0);
    QVERIFY(!numberPage());
    m_wizard->introNextClicked();
    QVERIFY(numberPage()->isVisible());
    QCOMPARE(numberPage()->findChild<CustomLineEdit *>("countryCodeEdit")->text(), QStringLiteral("+98"));
    QVERIFY(errorOf(numberPage())->isHidden());
}

void tst_Register::resultGoesToThePageShowing_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<int>("procedure");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("codePageShows");
    QTest::addColumn<QString>("error");
    using P = ApiProcedure::Type;
    QTest::newRow("number: client country 200 changes nothing") << Stage::Number << int(P::ClientCountry) << 200 << false << "";
    QTest::newRow("number: client country failure is not shown") << Stage::Number << int(P::ClientCountry) << 100 << false << "";
    QTest::newRow("number: register 200 shows the code page") << Stage::Number << int(P::Register) << 200 << true << "";
    QTest::newRow("number: register 330 on the number page")
            << Stage::Number << int(P::Register) << 330 << false << "Phone number is not valid";
    QTest::newRow("code: register 333 on the code page")
            << Stage::Code << int(P::Register) << 333 << true << "Too many SMS requests";
    QTest::newRow("code: voice call 200 says the call comes") << Stage::Code << int(P::IvrRequest) << 200 << true << "";
    QTest::newRow("code: activation 311 on the code page")
            << Stage::Code << int(P::Activation) << 311 << true << "Code is not valid";
    QTest::newRow("code: client country failure is not shown") << Stage::Code << int(P::ClientCountry) << 100 << true << "";
    QTest::newRow("back at the number: a failure shows there")
            << Stage::BackAtNumber << int(P::Activation) << 100 << false << "Network error";
    QTest::newRow("back at the number: a late register 200 shows the code page again")
            << Stage::BackAtNumber << int(P::Register) << 200 << true << "";
}

// Every result but Client Country's acts on the page showing, whichever request it answers:
// a success on the number page moves to the code page, a failure becomes the showing page's
// error line, an accepted voice call is announced on the code page.
void tst_Register::resultGoesToThePageShowing()
{
    QFETCH(Stage, stage);
    QFETCH(int, procedure);
    QFETCH(int, result);
    QFETCH(bool, codePageShows);
    QFETCH(QString, error);
    if (stage == Stage::Number) {
        sendNumber(QStringLiteral("9121234567"));
    } else {
        reachCodePage();
        if (stage == Stage::BackAtNumber)
            emit codePage()->showMobileNumberPage();
    }
    QSignalSpy completed(m_wizard.get(), &Register::activationCompleted);
    m_wizard->apiResult(ApiProcedure::Type(procedure), result);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(!codePage()->isHidden(), codePageShows);
    QCOMPARE(numberPage()->isHidden(), codePageShows);
    QWidget *showing = codePageShows ? static_cast<QWidget *>(codePage()) : numberPage();
    QWidget *other = codePageShows ? static_cast<QWidget *>(numberPage()) : codePage();
    QCOMPARE(errorOf(showing)->isVisible(), !error.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(errorOf(showing)->text(), error);
    QVERIFY(errorOf(other)->isHidden());
    // Only an accepted voice call is announced, on the code page.
    const bool callComes = procedure == int(ApiProcedure::IvrRequest) && result == 200 && codePageShows;
    QCOMPARE(codePage()->voiceCallNoticeLabel()->isVisible(), callComes);
    if (callComes)
        QCOMPARE(codePage()->voiceCallNoticeLabel()->text(), QStringLiteral("A voice call will tell you the code shortly."));
}

// A successful activation tells the shell while the wizard is still up, so the main window
// exists before the wizard goes; then the wizard hides, even when the user had gone back to
// the number meanwhile.
void tst_Register::activationCompletesBeforeHiding()
{
    reachCodePage();
    emit codePage()->showMobileNumberPage();
    bool visibleAtCompletion = false;
    connect(m_wizard.get(), &Register::activationCompleted, this,
            [&] { visibleAtCompletion = m_wizard->isVisible(); });
    QSignalSpy completed(m_wizard.get(), &Register::activationCompleted);
    m_wizard->apiResult(ApiProcedure::Activation, 200);
    QCOMPARE(completed.count(), 1);
    QVERIFY(visibleAtCompletion);
    QVERIFY(m_wizard->isHidden());
    QVERIFY(!codePage()->isHidden());
}

// Once signed in, the hidden wizard sends no request and the web API's later results (it
// reports every procedure of the signed-in run) no longer reach its pages.
void tst_Register::signedInWizardHearsNothingMore()
{
    ResultSource source;
    connect(&source, &ResultSource::result, m_wizard.get(), &Register::apiResult);
    int requests = 0;
    const auto count = [&requests] { ++requests; };
    connect(m_wizard.get(), &Register::startRegistration, this, count);
    connect(m_wizard.get(), &Register::startActivation, this, count);
    connect(m_wizard.get(), &Register::startIVRRequest, this, count);
    reachCodePage();
    QCOMPARE(requests, 1);

    emit source.result(ApiProcedure::Activation, 200);
    QVERIFY(m_wizard->isHidden());
    emit source.result(ApiProcedure::Activation, 100);
    QVERIFY(errorOf(codePage())->isHidden());
    emit codePage()->resendActivationCodeSIGNAL();
    emit codePage()->ivrRequest();
    emit codePage()->activate();
    QCOMPARE(requests, 1);
}

// The code page names the number the code went to, and a resend asks for that number again,
// even when the number field was edited while the first registration ran.
void tst_Register::codeGoesToTheNumberRegistered()
{
    QSignalSpy registrations(m_wizard.get(), &Register::startRegistration);
    sendNumber(QStringLiteral("9121234567"));
    QCOMPARE(registrations.count(), 1);
    QCOMPARE(registrations.at(0).at(0).toString(), QStringLiteral("989121234567"));
    numberEdit()->selectAll();
    KeyboardText::type(numberEdit(), QStringLiteral("9350000000"));
    QCOMPARE(numberPage()->phoneNumber(), QStringLiteral("989350000000"));

    m_wizard->apiResult(ApiProcedure::Register, 200);
    QCOMPARE(numberShown(), QStringLiteral("+989121234567"));
    codePage()->resendActivationCodeRequest();
    QCOMPARE(registrations.count(), 2);
    QCOMPARE(registrations.at(1).at(0).toString(), QStringLiteral("989121234567"));

    // Going back and sending the edited number registers that one from then on.
    emit codePage()->showMobileNumberPage();
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    QCOMPARE(registrations.count(), 3);
    QCOMPARE(registrations.at(2).at(0).toString(), QStringLiteral("989350000000"));
    m_wizard->apiResult(ApiProcedure::Register, 200);
    QCOMPARE(numberShown(), QStringLiteral("+989350000000"));
}

// Leaving the welcome page asks for the client's country once and shows the number page;
// the code page's submit, voice call and the number's dial code reach the core's starters.
void tst_Register::pageRequestsBecomeCoreRequests()
{
    QSignalSpy country(m_wizard.get(), &Register::startClientCountry);
    QSignalSpy activations(m_wizard.get(), &Register::startActivation);
    QSignalSpy calls(m_wizard.get(), &Register::startIVRRequest);
    auto *intro = m_wizard->findChild<Intro *>();
    emit intro->nextClicked();
    emit intro->nextClicked();
    QCOMPARE(country.count(), 1);
    QVERIFY(intro->isHidden());
    QVERIFY(numberPage()->isVisible());
    QVERIFY(codePage()->isHidden());

    m_wizard->countryPrefix(QStringLiteral("44"));
    QCOMPARE(numberPage()->findChild<QComboBox *>("countryComboBox")->currentText(), QStringLiteral("United Kingdom"));
    KeyboardText::type(numberEdit(), QStringLiteral("7700900123"));
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    m_wizard->apiResult(ApiProcedure::Register, 200);
    QCOMPARE(numberShown(), QStringLiteral("+447700900123"));

    KeyboardText::type(codePage()->findChild<CustomLineEdit *>("activationCodeEdit"), QStringLiteral("12345"));
    QCOMPARE(activations.count(), 1);
    QCOMPARE(activations.at(0).at(0).toString(), QStringLiteral("12345"));
    codePage()->activeByIVR();
    QCOMPARE(calls.count(), 1);
}

QTEST_MAIN(tst_Register)
#include "tst_register.moc"
