#include "SignInTestSupport.h"

#include "kit/CustomLineEdit.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "signin/CountryTable.h"
#include "signin/EnterMobileNumber.h"
#include "support/KeyboardText.h"
#include "support/LogCapture.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using SignInTestSupport::Host;

class tst_MobileNumber : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tableHoldsEveryCountry();
    void codeSelectsRowByWholeText_data();
    void codeSelectsRowByWholeText();
    void phoneNumberJoinsCodeAndNumber_data();
    void phoneNumberJoinsCodeAndNumber();
    void typingCodeKeepsPlusAndFollowsRows_data();
    void typingCodeKeepsPlusAndFollowsRows();
    void countryPrefixSelectsRow_data();
    void countryPrefixSelectsRow();
    void choosingCountrySetsCodeAndFocusesNumber();
    void stepOntoWrongCodeRowKeepsCode_data();
    void stepOntoWrongCodeRowKeepsCode();
    void nextFromFifthCharacter();
    void nextCountsOnlyTheTypedNumber_data();
    void nextCountsOnlyTheTypedNumber();
    void sendsOnceUntilErrorOrReset();
    void fieldsTakeOnlyAsciiDigits_data();
    void fieldsTakeOnlyAsciiDigits();
    void errorShowsTextAndIdles_data();
    void errorShowsTextAndIdles();
    void onlyInvalidNumberErrorHidesWhileTyping_data();
    void onlyInvalidNumberErrorHidesWhileTyping();

private:
    CustomLineEdit *codeEdit() const { return m_host->page->findChild<CustomLineEdit *>("countryCodeEdit"); }
    CustomLineEdit *numberEdit() const { return m_host->page->findChild<CustomLineEdit *>("phoneNumberEdit"); }
    QComboBox *combo() const { return m_host->page->findChild<QComboBox *>("countryComboBox"); }
    QtMaterialFlatButton *nextButton() const { return m_host->page->findChild<QtMaterialFlatButton *>("nextButton"); }
    QLabel *errorLabel() const { return m_host->page->findChild<QLabel *>("EnterMobileError"); }
    WaitingSpinnerWidget *spinner() const { return m_host->page->findChild<WaitingSpinnerWidget *>(); }
    void clearCode() const;

    std::unique_ptr<Host<EnterMobileNumber>> m_host;
};

void tst_MobileNumber::initTestCase()
{
    SignInTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_MobileNumber::init()
{
    m_host = std::make_unique<Host<EnterMobileNumber>>();
}

void tst_MobileNumber::cleanup()
{
    m_host.reset();
}

void tst_MobileNumber::clearCode() const
{
    codeEdit()->selectAll();
    QTest::keyClick(codeEdit(), Qt::Key_Backspace);
}

// The chooser lists the 229 countries as stored, in table order, then the hidden
// wrong-code row; every code is "+" and one to four digits (the page sends the code minus
// its first character), the Falkland Islands' included.
void tst_MobileNumber::tableHoldsEveryCountry()
{
    const QStringList names = CountryTable::names();
    const QStringList codes = CountryTable::codes();
    QCOMPARE(names.size(), 229);
    QCOMPARE(codes.size(), 229);
    QCOMPARE(combo()->count(), 230);
    for (int row = 0; row < 229; ++row)
        QCOMPARE(combo()->itemText(row), names.at(row));
    QCOMPARE(combo()->itemText(229), QStringLiteral("Wrong country code"));
    QVERIFY(qobject_cast<QListView *>(combo()->view())->isRowHidden(229));
    QCOMPARE(names.at(0), QStringLiteral("Iran"));
    QCOMPARE(codes.at(0), QStringLiteral("+98"));
    QCOMPARE(names.at(228), QStringLiteral("Zimbabwe"));
    QCOMPARE(codes.at(228), QStringLiteral("+263"));
    QCOMPARE(names.at(175), QStringLiteral("Saint Tome "));
    QCOMPARE(names.at(69), QStringLiteral("Falkland Islands"));
    QCOMPARE(codes.at(69), QStringLiteral("+500"));
    const QRegularExpression dialCode(QStringLiteral("^\\+[0-9]{1,4}$"));
    for (const QString &code : codes)
        QVERIFY2(dialCode.match(code).hasMatch(), qPrintable(code));
}

void tst_MobileNumber::codeSelectsRowByWholeText_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    QTest::newRow("+1809 first Dominican row") << "+1809" << 59;
    QTest::newRow("+1829 second Dominican row") << "+1829" << 60;
    QTest::newRow("+1758 first Lesotho row") << "+1758" << 114;
    QTest::newRow("+266 second Lesotho row") << "+266" << 115;
    QTest::newRow("+7 Russia, not Kazakhstan") << "+7" << 170;
    QTest::newRow("+77 Kazakhstan") << "+77" << 106;
    QTest::newRow("+1 United States, not a four-digit +1") << "+1" << 217;
    QTest::newRow("+618 first of its two rows") << "+618" << 45;
    QTest::newRow("+1340 U.S. Virgin Islands") << "+1340" << 224;
    QTest::newRow("+500 Falkland Islands") << "+500" << 69;
    QTest::newRow("+61 with a space is no code") << "+61 " << int(EnterMobileNumber::kWrongCodeRow);
    QTest::newRow("+18 leading part of codes") << "+18" << int(EnterMobileNumber::kWrongCodeRow);
}

// A code selects the first row whose code equals it as a whole text, never by prefix; a
// text that is no code selects the wrong-code row.
void tst_MobileNumber::codeSelectsRowByWholeText()
{
    QFETCH(QString, code);
    QFETCH(int, row);
    QCOMPARE(CountryTable::rowOfCode(code), row == EnterMobileNumber::kWrongCodeRow ? -1 : row);
    codeEdit()->setText(code);
    QCOMPARE(combo()->currentIndex(), row);
}

void tst_MobileNumber::phoneNumberJoinsCodeAndNumber_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sent");
    QTest::newRow("+98 drops one trunk zero") << "+98" << "09121234567" << "989121234567";
    QTest::newRow("+98 drops only one zero") << "+98" << "009" << "9809";
    QTest::newRow("+98 without zero") << "+98" << "9121234567" << "989121234567";
    QTest::newRow("+44 keeps its zero") << "+44" << "0123" << "440123";
    QTest::newRow("+ alone sends the number") << "+" << "12345" << "12345";
}

// The number sent is the code without its "+" and the number; only Iran's numbers lose a
// leading zero.
void tst_MobileNumber::phoneNumberJoinsCodeAndNumber()
{
    QFETCH(QString, code);
    QFETCH(QString, number);
    QFETCH(QString, sent);
    codeEdit()->setText(code);
    numberEdit()->setText(number);
    QCOMPARE(m_host->page->phoneNumber(), sent);
}

void tst_MobileNumber::typingCodeKeepsPlusAndFollowsRows_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("1 is the United States") << "1" << QList<int>{217};
    QTest::newRow("6, 1, 8") << "618" << QList<int>{229, 12, 45};
    QTest::newRow("7, 7") << "77" << QList<int>{170, 106};
}

// Emptying the code field leaves "+" and the wrong-code row; each digit typed after it
// selects the row of the whole code so far.
void tst_MobileNumber::typingCodeKeepsPlusAndFollowsRows()
{
    QFETCH(QString, digits);
    QFETCH(QList<int>, rows);
    clearCode();
    QCOMPARE(codeEdit()->text(), QStringLiteral("+"));
    QCOMPARE(combo()->currentIndex(), int(EnterMobileNumber::kWrongCodeRow));
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClick(codeEdit(), digits.at(i).toLatin1());
        QCOMPARE(codeEdit()->text(), QLatin1Char('+') + digits.left(i + 1));
        QCOMPARE(combo()->currentIndex(), rows.at(i));
    }
}

void tst_MobileNumber::countryPrefixSelectsRow_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("refused");
    QTest::newRow("98 is Iran") << "98" << "+98" << 0 << false;
    QTest::newRow("44 is the United Kingdom") << "44" << "+44" << 216 << false;
    QTest::newRow("no dial code") << "999" << "+999" << 229 << false;
    QTest::newRow("letters refused") << "4e4" << "+7" << 170 << true;
    QTest::newRow("Persian digits refused") << QString::fromUtf8("۹۸") << "+7" << 170 << true;
    QTest::newRow("five digits refused") << "12345" << "+7" << 170 << true;
    QTest::newRow("empty refused") << "" << "+7" << 170 << true;
}

// The server's dial code selects its row like a typed one; a prefix that is not one to four
// ASCII digits is refused with a warning and the field keeps its code.
void tst_MobileNumber::countryPrefixSelectsRow()
{
    QFETCH(QString, prefix);
    QFETCH(QString, code);
    QFETCH(int, row);
    QFETCH(bool, refused);
    codeEdit()->setText(QStringLiteral("+7"));
    LogCapture log;
    m_host->page->countryPrefix(prefix);
    QCOMPARE(codeEdit()->text(), code);
    QCOMPARE(combo()->currentIndex(), row);
    QCOMPARE(!log.linesWith(QStringLiteral("refused a country prefix")).isEmpty(), refused);
}

// Choosing a country puts its code in the field and the focus in the number field.
void tst_MobileNumber::choosingCountrySetsCodeAndFocusesNumber()
{
    m_host->window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_host->window.get()));
    codeEdit()->setFocus();
    emit combo()->activated(216);
    QCOMPARE(codeEdit()->text(), QStringLiteral("+44"));
    QTRY_VERIFY(numberEdit()->hasFocus());
}

void tst_MobileNumber::stepOntoWrongCodeRowKeepsCode_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("down from the last country") << int(Qt::Key_Down);
    QTest::newRow("end") << int(Qt::Key_End);
    QTest::newRow("page down") << int(Qt::Key_PageDown);
}

// A keyboard step of the closed chooser onto the hidden wrong-code row has no code to take:
// the field keeps its code and the chooser its country.
void tst_MobileNumber::stepOntoWrongCodeRowKeepsCode()
{
    QFETCH(int, key);
    codeEdit()->setText(QStringLiteral("+263"));
    QCOMPARE(combo()->currentIndex(), 228);
    QTest::keyClick(combo(), Qt::Key(key));
    QCOMPARE(codeEdit()->text(), QStringLiteral("+263"));
    QCOMPARE(combo()->currentIndex(), 228);
}

// Next is offered from the fifth character of the number on, and withdrawn below it.
void tst_MobileNumber::nextFromFifthCharacter()
{
    QVERIFY(!nextButton()->isEnabled());
    KeyboardText::type(numberEdit(), QStringLiteral("0912"));
    QVERIFY(!nextButton()->isEnabled());
    QTest::keyClick(numberEdit(), '1');
    QVERIFY(nextButton()->isEnabled());
    QTest::keyClick(numberEdit(), Qt::Key_Backspace);
    QVERIFY(!nextButton()->isEnabled());
}

void tst_MobileNumber::nextCountsOnlyTheTypedNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("four digits pasted") << "0912" << false;
    QTest::newRow("five digits pasted") << "09121" << true;
}

// A number pasted into the empty field counts only its own digits, not the hint's blank
// that stands behind the caret: four digits leave Next disabled, five enable it.
void tst_MobileNumber::nextCountsOnlyTheTypedNumber()
{
    QFETCH(QString, number);
    QFETCH(bool, enabled);
    numberEdit()->setFocus();
    QGuiApplication::clipboard()->setText(number);
    QTest::keySequence(numberEdit(), QKeySequence::Paste);
    QCOMPARE(numberEdit()->text(), number);
    QCOMPARE(nextButton()->isEnabled(), enabled);
}

// Return with four digits sends nothing; one send at a time, through Return or the button,
// until a failure or a reset idles the page.
void tst_MobileNumber::sendsOnceUntilErrorOrReset()
{
    QSignalSpy sent(m_host->page, &EnterMobileNumber::nextClicked);
    KeyboardText::type(numberEdit(), QStringLiteral("0912"));
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    QCOMPARE(sent.count(), 0);
    QTest::keyClick(numberEdit(), '1');
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    QCOMPARE(sent.count(), 1);
    QVERIFY(spinner()->isSpinning());
    QTest::mouseClick(nextButton(), Qt::LeftButton);
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    QCOMPARE(sent.count(), 1);
    m_host->page->SetSendMobileError(500);
    QTest::mouseClick(nextButton(), Qt::LeftButton);
    QTest::mouseClick(nextButton(), Qt::LeftButton);
    QCOMPARE(sent.count(), 2);
    m_host->page->resetPage();
    QVERIFY(!spinner()->isSpinning());
    QTest::mouseClick(nextButton(), Qt::LeftButton);
    QCOMPARE(sent.count(), 3);
}

void tst_MobileNumber::fieldsTakeOnlyAsciiDigits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("code: exponent") << "countryCodeEdit" << "4e" << "+984";
    QTest::newRow("code: Persian digit") << "countryCodeEdit" << QString::fromUtf8("۴4") << "+984";
    QTest::newRow("code: minus") << "countryCodeEdit" << "-" << "+98";
    QTest::newRow("code: a fifth digit") << "countryCodeEdit" << "123" << "+9812";
    QTest::newRow("number: exponent") << "phoneNumberEdit" << "1e2" << "12";
    QTest::newRow("number: Persian digits") << "phoneNumberEdit" << QString::fromUtf8("۰۹12") << "12";
    QTest::newRow("number: plus and space") << "phoneNumberEdit" << "+1 2" << "12";
    QTest::newRow("number: twelfth digit") << "phoneNumberEdit" << "091212345678" << "09121234567";
}

// Only ASCII digits (and the code's leading "+") reach the fields, within their lengths, so
// nothing else is ever sent as the phone number.
void tst_MobileNumber::fieldsTakeOnlyAsciiDigits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    auto *edit = m_host->page->findChild<CustomLineEdit *>(field);
    edit->end(false);
    KeyboardText::type(edit, typed);
    QCOMPARE(edit->text(), text);
}

void tst_MobileNumber::errorShowsTextAndIdles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("100 network, from the welcome page's texts") << 100 << "Network error";
    QTest::newRow("310 blocked")
            << 310
            << "Due to sending unauthorized requests from your network, no new request would be accepted in next 15 "
               "minutes.";
    QTest::newRow("315 two lines, a link")
            << 315
            << "Too many update requests<br><a href=\"https://kelvaniplus.com/\" style =\"text-decoration:none "
               ";color:#527ea5\" >Download new version</a>";
    QTest::newRow("330 invalid number") << 330 << "Phone number is not valid";
    QTest::newRow("333 too many") << 333 << "Too many SMS requests";
    QTest::newRow("999 unlisted, code appended") << 999 << "Internal error999";
    QTest::newRow("311 is not this page's") << 311 << "Internal error311";
}

// Each failure shows its text on the error line, stops the spinner and idles the page.
void tst_MobileNumber::errorShowsTextAndIdles()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    m_host->window->show();
    m_host->page->nextClick();
    QVERIFY(spinner()->isVisible());
    m_host->page->SetSendMobileError(code);
    QCOMPARE(errorLabel()->text(), text);
    QVERIFY(errorLabel()->isVisible());
    QVERIFY(!spinner()->isVisible());
    QVERIFY(!spinner()->isSpinning());
    QVERIFY(!m_host->page->isBusy());
}

void tst_MobileNumber::onlyInvalidNumberErrorHidesWhileTyping_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("hiddenByTyping");
    QTest::newRow("330 hides") << 330 << true;
    QTest::newRow("333 stays") << 333 << false;
}

// Typing hides only the invalid-number line; another line stays until the next send.
void tst_MobileNumber::onlyInvalidNumberErrorHidesWhileTyping()
{
    QFETCH(int, code);
    QFETCH(bool, hiddenByTyping);
    m_host->window->show();
    KeyboardText::type(numberEdit(), QStringLiteral("09121"));
    m_host->page->nextClick();
    m_host->page->SetSendMobileError(code);
    QTest::keyClick(numberEdit(), '2');
    QCOMPARE(errorLabel()->isVisible(), !hiddenByTyping);
    QTest::mouseClick(nextButton(), Qt::LeftButton);
    QVERIFY(!errorLabel()->isVisible());
}

QTEST_MAIN(tst_MobileNumber)
#include "tst_mobilenumber.moc"
