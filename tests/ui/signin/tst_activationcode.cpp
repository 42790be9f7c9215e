/*
 * Drives the activation code page as a user would, with keys, clicks and countdown ticks, and
 * checks its signals, labels and button states. Each test gets a newly built page in a shown
 * window, begins with startCodeEntry() and then types a code. Signal spies count what the page
 * asks for, and setActivationError() plays the refusal that idles it again. The page's widgets are
 * reached through lookups by object name, type or text, so the tests depend on those staying as
 * they are.
 */
#include "SignInTestSupport.h"

#include "kit/CustomLineEdit.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "signin/EnterActivationCode.h"
#include "support/KeyboardText.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using SignInTestSupport::Host;

class tst_ActivationCode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, but init() and cleanup() around each test function and
    // each of its data rows, so no typed code or running countdown carries over.
    void initTestCase();
    void init();
    void cleanup();

    void fieldKeepsOnlySixAsciiDigits_data();
    void fieldKeepsOnlySixAsciiDigits();
    void submitFromFourDigitsAndByItselfAtFive();
    void invalidCodeMarksFieldUntilNextDigit();
    void errorShowsTextAndIdles_data();
    void errorShowsTextAndIdles();
    void countdownOffersResendAfter59Ticks();
    void resendAndVoiceCallRestart_data();
    void resendAndVoiceCallRestart();
    void goingBackStopsCountdown();

private:
    EnterActivationCode *page() const { return m_host->page; }
    // findChild() returns null when no child of that type has the name, so renaming the object in
    // the page makes the tests dereference null.
    CustomLineEdit *codeEdit() const { return page()->findChild<CustomLineEdit *>("activationCodeEdit"); }
    QtMaterialFlatButton *button(const char *name) const { return page()->findChild<QtMaterialFlatButton *>(name); }
    QtMaterialIconButton *refreshIcon() const { return page()->findChild<QtMaterialIconButton *>("refreshIcon"); }
    QLabel *errorLabel() const { return page()->findChild<QLabel *>("EnterMobileError"); }
    QLabel *countdownLabel() const;
    QLabel *numberLabel() const { return page()->findChild<QLabel *>("RegisterPageLabel"); }
    WaitingSpinnerWidget *spinner() const { return page()->findChild<WaitingSpinnerWidget *>(); }
    // The timer is looked up without a name, so the search stays with the page's direct children;
    // a timer inside a child widget can't be taken for the countdown.
    QTimer *countdownTimer() const { return page()->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly); }
    void tick(int times) const;
    bool resendOffered() const;

    std::unique_ptr<Host<EnterActivationCode>> m_host;
};

void tst_ActivationCode::initTestCase()
{
    // The tests compare the page's texts literally, so the English catalogue has to be in place
    // before the first page is built.
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_ActivationCode::init()
{
    m_host = std::make_unique<Host<EnterActivationCode>>();
    m_host->window->show();
    // Key focus needs an active window, and isVisible() is true only when the ancestors are shown
    // too; without this wait the focus and visibility checks could fail.
    QVERIFY(QTest::qWaitForWindowActive(m_host->window.get()));
}

void tst_ActivationCode::cleanup()
{
    m_host.reset();
}

QLabel *tst_ActivationCode::countdownLabel() const
{
    // The label is known by its text alone, so this works once startCodeEntry() has written the
    // time. Hidden labels are searched as well, which lets resendOffered() ask whether the label
    // has gone.
    for (QLabel *label : page()->findChildren<QLabel *>()) {
        if (label->text().startsWith(QLatin1String("00:")))
            return label;
    }
    return nullptr;
}

void tst_ActivationCode::tick(int times) const
{
    // Stepping the countdown directly lets a test pass 59 steps without waiting for the 1000 ms
    // timer.
    for (int i = 0; i < times; ++i)
        page()->updateProgressBar();
}

bool tst_ActivationCode::resendOffered() const
{
    return button("resendButton")->isVisible() && refreshIcon()->isVisible() && button("ivrButton")->isVisible()
            && !countdownLabel()->isVisible();
}

void tst_ActivationCode::fieldKeepsOnlySixAsciiDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("code");
    QTest::newRow("a letter after digits") << "12a" << "" << "12";
    QTest::newRow("a letter into the empty field") << "a" << "" << "";
    // The second character is a digit in Unicode but not in ASCII, so a check such as
    // QChar::isDigit() would let it through; only the 1 may stay.
    QTest::newRow("Persian digit") << QString::fromUtf8("1۲") << "" << "1";
    QTest::newRow("space and plus") << "1 +" << "" << "1";
    QTest::newRow("seventh typed digit") << "1234567" << "" << "123456";
    // A paste is refused whole, not cut to fit: 1234567 leaves the field empty, while the same
    // digits typed one at a time leave 123456.
    QTest::newRow("seven digits pasted") << "" << "1234567" << "";
    QTest::newRow("digits and a letter pasted") << "" << "12a4" << "";
    QTest::newRow("six digits pasted") << "" << "123456" << "123456";
}

// Only the ASCII digits, at most six, stay in the code field: any other change puts the
// last accepted code back (the hint, when there was none).
void tst_ActivationCode::fieldKeepsOnlySixAsciiDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, code);
    page()->startCodeEntry(QStringLiteral("989121234567"));
    KeyboardText::type(codeEdit(), typed);
    if (!pasted.isEmpty())
        codeEdit()->insert(pasted);
    QCOMPARE(page()->activationCode(), code);
    // The code and the field's own emptiness are compared separately, so a refused first letter
    // must leave the field counting as empty, not just activationCode().
    QCOMPARE(codeEdit()->isEmpty(), code.isEmpty());
}

// Submit is offered from four digits; the fifth digit sends the code by itself, once: a
// sixth digit, Return or a click send nothing more until an answer idles the page.
void tst_ActivationCode::submitFromFourDigitsAndByItselfAtFive()
{
    page()->startCodeEntry(QStringLiteral("989121234567"));
    QSignalSpy activate(page(), &EnterActivationCode::activate);
    KeyboardText::type(codeEdit(), QStringLiteral("123"));
    QVERIFY(!button("submitButton")->isEnabled());
    // Three digits are below the limit for Return as well as for the button.
    QTest::keyClick(codeEdit(), Qt::Key_Return);
    QCOMPARE(activate.count(), 0);
    QTest::keyClick(codeEdit(), '4');
    QVERIFY(button("submitButton")->isEnabled());
    QCOMPARE(activate.count(), 0);
    QTest::keyClick(codeEdit(), '5');
    QCOMPARE(activate.count(), 1);
    QCOMPARE(page()->activationCode(), QStringLiteral("12345"));
    QVERIFY(spinner()->isSpinning());
    // The busy page still takes the sixth digit into the field, though it sends nothing; the
    // 123456 checked at the end depends on this.
    QTest::keyClick(codeEdit(), '6');
    QTest::keyClick(codeEdit(), Qt::Key_Return);
    QTest::mouseClick(button("submitButton"), Qt::LeftButton);
    QCOMPARE(activate.count(), 1);
    // The error ends the busy state, so the next Return sends again and the count goes from 1 to
    // 2.
    page()->setActivationError(500);
    QTest::keyClick(codeEdit(), Qt::Key_Return);
    QCOMPARE(activate.count(), 2);
    QCOMPARE(page()->activationCode(), QStringLiteral("123456"));
}

// A refused code shows its line and the field's error state; the next accepted digit hides
// the line, and deleting back to five digits sends again by itself.
void tst_ActivationCode::invalidCodeMarksFieldUntilNextDigit()
{
    page()->startCodeEntry(QStringLiteral("989121234567"));
    QSignalSpy activate(page(), &EnterActivationCode::activate);
    // The fifth digit sends the code and the sixth arrives while the page is busy, so the count
    // stands at 1 when the refusal comes.
    KeyboardText::type(codeEdit(), QStringLiteral("123456"));
    page()->setActivationError(311);
    QCOMPARE(errorLabel()->text(), QStringLiteral("Code is not valid"));
    QVERIFY(errorLabel()->isVisible());
    QCOMPARE(codeEdit()->state(), CustomLineEdit::kError);
    // The letter is refused and the code stays as it was, so the error line must stay too.
    QTest::keyClick(codeEdit(), 'x');
    QVERIFY(errorLabel()->isVisible());
    // 123456 becomes 12345, an accepted change: it hides the line and sends the second request,
    // while the field keeps its error state.
    QTest::keyClick(codeEdit(), Qt::Key_Backspace);
    QVERIFY(!errorLabel()->isVisible());
    QCOMPARE(codeEdit()->state(), CustomLineEdit::kError);
    QCOMPARE(activate.count(), 2);
}

void tst_ActivationCode::errorShowsTextAndIdles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 network, from the welcome page's texts") << 100 << "Network error";
    QTest::newRow("311 invalid code") << 311 << "Code is not valid";
    QTest::newRow("333 too many messages") << 333 << "Too many SMS requests";
    QTest::newRow("334 too many calls") << 334 << "Too many VR requsets";
    // The number follows the text with no blank between them.
    QTest::newRow("500 unlisted, code appended") << 500 << "Internal error500";
}

// Each failure shows its text, stops the spinner and idles the page; the code stays typed.
void tst_ActivationCode::errorShowsTextAndIdles()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    page()->startCodeEntry(QStringLiteral("989121234567"));
    // Five digits are needed here: they send the code, which starts the spinner the error must
    // stop.
    KeyboardText::type(codeEdit(), QStringLiteral("12345"));
    QVERIFY(spinner()->isVisible());
    page()->setActivationError(code);
    QCOMPARE(errorLabel()->text(), text);
    QVERIFY(errorLabel()->isVisible());
    QVERIFY(!spinner()->isVisible());
    QVERIFY(!spinner()->isSpinning());
    QVERIFY(!page()->isBusy());
    QCOMPARE(page()->activationCode(), QStringLiteral("12345"));
}

// The countdown starts at 00:59 with the number shown and the resend controls hidden; at
// the 59th tick it goes and the resend text, its icon and the voice call come. The icon
// answers no click.
void tst_ActivationCode::countdownOffersResendAfter59Ticks()
{
    page()->startCodeEntry(QStringLiteral("989121234567"));
    QCOMPARE(numberLabel()->text(), QStringLiteral("+989121234567"));
    QCOMPARE(countdownLabel()->text(), QStringLiteral("00:59"));
    QVERIFY(countdownLabel()->isVisible());
    QVERIFY(countdownTimer()->isActive());
    QCOMPARE(countdownTimer()->interval(), 1000);
    QVERIFY(!button("resendButton")->isVisible());
    // 59 - 50 leaves 9, written with a leading zero; eight more ticks leave 00:01, and the next
    // one ends the countdown.
    tick(50);
    QCOMPARE(countdownLabel()->text(), QStringLiteral("00:09"));
    tick(8);
    QCOMPARE(countdownLabel()->text(), QStringLiteral("00:01"));
    QVERIFY(!resendOffered());
    tick(1);
    QVERIFY(resendOffered());
    QVERIFY(!countdownTimer()->isActive());

    QSignalSpy resend(page(), &EnterActivationCode::resendActivationCodeSIGNAL);
    QSignalSpy call(page(), &EnterActivationCode::ivrRequest);
    QTest::mouseClick(refreshIcon(), Qt::LeftButton);
    // The two counts are added so that one comparison rules out both requests.
    QCOMPARE(resend.count() + call.count(), 0);
    QVERIFY(resendOffered());
}

void tst_ActivationCode::resendAndVoiceCallRestart_data()
{
    QTest::addColumn<QByteArray>("buttonName");
    QTest::addColumn<bool>("voiceCall");
    QTest::newRow("resend") << QByteArray("resendButton") << false;
    QTest::newRow("voice call") << QByteArray("ivrButton") << true;
}

// Asking for a new code empties and focuses the field, clears the error line and restarts
// the countdown at 00:59; Return right after sends nothing.
void tst_ActivationCode::resendAndVoiceCallRestart()
{
    QFETCH(QByteArray, buttonName);
    QFETCH(bool, voiceCall);
    page()->startCodeEntry(QStringLiteral("989121234567"));
    // The countdown must run out first, as the buttons clicked below are hidden until then.
    tick(EnterActivationCode::kCountdownSeconds);
    // Two digits give the field something to lose without reaching the five that send by
    // themselves.
    KeyboardText::type(codeEdit(), QStringLiteral("12"));
    page()->setActivationError(333);
    QSignalSpy resend(page(), &EnterActivationCode::resendActivationCodeSIGNAL);
    QSignalSpy call(page(), &EnterActivationCode::ivrRequest);
    QSignalSpy activate(page(), &EnterActivationCode::activate);
    QTest::mouseClick(button(buttonName.constData()), Qt::LeftButton);
    // The click must send its own signal once and the other not at all.
    QCOMPARE(call.count(), voiceCall ? 1 : 0);
    QCOMPARE(resend.count(), voiceCall ? 0 : 1);
    QVERIFY(codeEdit()->isEmpty());
    QVERIFY(codeEdit()->hasFocus());
    QVERIFY(!errorLabel()->isVisible());
    QCOMPARE(countdownLabel()->text(), QStringLiteral("00:59"));
    QVERIFY(countdownLabel()->isVisible());
    QVERIFY(countdownTimer()->isActive());
    QVERIFY(!button(buttonName.constData())->isVisible());
    QTest::keyClick(codeEdit(), Qt::Key_Return);
    QCOMPARE(activate.count(), 0);
}

// Going back to the number stops the countdown; a later entry starts afresh.
void tst_ActivationCode::goingBackStopsCountdown()
{
    page()->startCodeEntry(QStringLiteral("989121234567"));
    // Ten ticks bring the time to 00:49, so the 00:59 checked below can't be left over from the
    // first entry.
    tick(10);
    QSignalSpy back(page(), &EnterActivationCode::showMobileNumberPage);
    auto *link = page()->findChild<QLabel *>("RegiesterPageLabelGrayColor");
    QVERIFY(link->text().contains(QLatin1String("<a href")));
    // The signal is emitted with an unrelated target to show that going back doesn't depend on the
    // address in the link.
    emit link->linkActivated(QStringLiteral("https://elsewhere.example/"));
    QCOMPARE(back.count(), 1);
    QVERIFY(!countdownTimer()->isActive());
    // A second number of another length shows that the label is rewritten along with the
    // countdown.
    page()->startCodeEntry(QStringLiteral("4401234"));
    QCOMPARE(numberLabel()->text(), QStringLiteral("+4401234"));
    QCOMPARE(countdownLabel()->text(), QStringLiteral("00:59"));
    QVERIFY(countdownTimer()->isActive());
}

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(tst_ActivationCode)
#include "tst_activationcode.moc"
