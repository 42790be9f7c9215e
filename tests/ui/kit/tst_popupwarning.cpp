#include "kit/LanguageManager.h"
#include "kit/PopUpWarning.h"
#include "kit/PopupManager.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/ManualAnimationClock.h"

#include <QLabel>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PopUpWarning::response)

namespace {

QString buttonText(const char *key)
{
    return QCoreApplication::translate("PopUpWarning", key);
}

// The card's button with that text, when it is offered.
QtMaterialFlatButton *button(const char *key)
{
    for (QtMaterialFlatButton *candidate : PopUpWarning::instance()->findChildren<QtMaterialFlatButton *>())
        if (candidate->text() == buttonText(key))
            return candidate;
    return nullptr;
}

QStringList offeredButtons()
{
    QStringList texts;
    for (const char *key : {"_NoString", "_YesString", "_ContinueString", "OKString"})
        if (!button(key)->isHidden())
            texts << QLatin1String(key);
    return texts;
}

} // namespace

class tst_PopUpWarning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersWithApplicator_data();
    void answersWithApplicator();
    void everyScreenHearsEveryAnswer();
    void outsideClickDoesNotAnswer();
    void escapeAnswersAsTheCancellingButton_data();
    void escapeAnswersAsTheCancellingButton();
    void enterAnswersAsTheConfirmingButton_data();
    void enterAnswersAsTheConfirmingButton();
    void cardFollowsWrappedText();
    void messageIsPlainText();
    void handlerMayAskAgain();
    void textReadsFromTheLanguagesSide_data();
    void textReadsFromTheLanguagesSide();

private:
    std::unique_ptr<ManualAnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
};

void tst_PopUpWarning::initTestCase()
{
    qRegisterMetaType<PopUpWarning::response>();
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
}

void tst_PopUpWarning::init()
{
    m_clock = std::make_unique<ManualAnimationClock>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
    PopupManager::setMainWindow(m_window.get());
}

void tst_PopUpWarning::cleanup()
{
    PopUpWarning::deleteInstance();
    PopupManager::deleteInstance();
    m_window.reset();
    m_clock.reset();
}

void tst_PopUpWarning::answersWithApplicator_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<PopUpWarning::response>("answer");
    const QStringList noYes{"_NoString", "_YesString"};
    QTest::newRow("yes") << 0 << noYes << "_YesString" << PopUpWarning::Yes;
    QTest::newRow("no") << 0 << noYes << "_NoString" << PopUpWarning::No;
    QTest::newRow("continue answers yes") << 1 << QStringList{"_ContinueString"} << "_ContinueString" << PopUpWarning::Yes;
    QTest::newRow("ok answers yes") << 2 << QStringList{"OKString"} << "OKString" << PopUpWarning::Yes;
}

// Each button type offers its buttons in the interface's language; the pressed button
// hides the card, closes the overlay and answers with the question's applicator; only No
// answers No.
void tst_PopUpWarning::answersWithApplicator()
{
    QFETCH(int, type);
    QFETCH(QStringList, offered);
    QFETCH(QString, pressed);
    QFETCH(PopUpWarning::response, answer);
    PopUpWarning::showWarning(QStringLiteral("Delete the contact?"), QStringLiteral("deleteContact"), true, type);
    QCOMPARE(PopupManager::activePopUp(), PopUpWarning::instance());
    QCOMPARE(offeredButtons(), offered);
    QCOMPARE(buttonText("OKString"), QStringLiteral("Ok"));
    m_clock->advanceBy(150);

    QSignalSpy answers(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    QTest::mouseClick(button(pressed.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<PopUpWarning::response>(), answer);
    QCOMPARE(answers.first().at(1).toString(), QStringLiteral("deleteContact"));
    QVERIFY(PopUpWarning::instance()->isHidden());
    QVERIFY(PopupManager::instance()->isHidden());
}

// Two screens listening at once each hear every answer with the applicator of the
// question, so each acts only on its own.
void tst_PopUpWarning::everyScreenHearsEveryAnswer()
{
    QSignalSpy first(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    QSignalSpy second(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    PopUpWarning::showWarning(QStringLiteral("Leave the group?"), QStringLiteral("leaveGroup"));
    PopUpWarning::instance()->noButtonPressed();
    PopUpWarning::showWarning(QStringLiteral("Log out?"), QStringLiteral("logout"));
    PopUpWarning::instance()->yesButtonPressed();
    for (const QSignalSpy *spy : {&first, &second}) {
        QCOMPARE(spy->count(), 2);
        QCOMPARE(spy->at(0).at(1).toString(), QStringLiteral("leaveGroup"));
        QCOMPARE(spy->at(1).at(1).toString(), QStringLiteral("logout"));
    }
}

// The card must be answered: a click beside it does nothing.
void tst_PopUpWarning::outsideClickDoesNotAnswer()
{
    QSignalSpy answers(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    PopUpWarning::showWarning(QStringLiteral("Unblock?"), QStringLiteral("unblock"));
    m_clock->advanceBy(150);
    QTest::mouseClick(PopupManager::instance(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(PopUpWarning::instance()->isVisible());
    QCOMPARE(answers.count(), 0);
}

void tst_PopUpWarning::escapeAnswersAsTheCancellingButton_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<PopUpWarning::response>("answer");
    QTest::newRow("a question: No") << 0 << PopUpWarning::No;
    QTest::newRow("continue: its only button") << 1 << PopUpWarning::Yes;
    QTest::newRow("ok: its only button") << 2 << PopUpWarning::Yes;
}

// Escape on the shown card answers as its No (a notice's only button) and closes the
// overlay: no card or veil stays behind, and the key reaches nothing under it.
void tst_PopUpWarning::escapeAnswersAsTheCancellingButton()
{
    QFETCH(int, type);
    QFETCH(PopUpWarning::response, answer);
    PopUpWarning::showWarning(QStringLiteral("Change the language?"), QStringLiteral("language"), true, type);
    m_clock->advanceBy(150);
    QSignalSpy answers(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    QTest::keyClick(PopUpWarning::instance(), Qt::Key_A);
    QCOMPARE(answers.count(), 0);
    QTest::keyClick(PopUpWarning::instance(), Qt::Key_Escape);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<PopUpWarning::response>(), answer);
    QCOMPARE(answers.first().at(1).toString(), QStringLiteral("language"));
    QVERIFY(PopUpWarning::instance()->isHidden());
    QVERIFY(PopupManager::instance()->isHidden());
}

void tst_PopUpWarning::enterAnswersAsTheConfirmingButton_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("a question (unblock): Yes") << 0 << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("a question, the keypad's Enter: Yes") << 0 << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("continue: its only button") << 1 << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("a notice (the theme's): its only button") << 2 << int(Qt::Key_Return) << Qt::KeyboardModifiers();
}

// Enter on the shown card answers as its confirming button (a notice's only one) and
// closes the overlay, as a click on that button would; with a modifier held it answers
// nothing.
void tst_PopUpWarning::enterAnswersAsTheConfirmingButton()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    PopUpWarning::showWarning(QStringLiteral("Unblock this contact?"), QStringLiteral("unblock"), true, type);
    m_clock->advanceBy(150);
    QSignalSpy answers(PopUpWarning::instance(), &PopUpWarning::popUpresponse);
    QTest::keyClick(PopUpWarning::instance(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(answers.count(), 0);
    QTest::keyClick(PopUpWarning::instance(), Qt::Key(key), modifiers);
    QCOMPARE(answers.count(), 1);
    QCOMPARE(answers.first().at(0).value<PopUpWarning::response>(), PopUpWarning::Yes);
    QCOMPARE(answers.first().at(1).toString(), QStringLiteral("unblock"));
    QVERIFY(PopUpWarning::instance()->isHidden());
    QVERIFY(PopupManager::instance()->isHidden());
}

// The card keeps its width of 390 and its height follows the wrapped message: a long
// message makes it taller with every line shown, a short one on the next question shrinks
// it again, and the popup manager never stretches it.
void tst_PopUpWarning::cardFollowsWrappedText()
{
    PopUpWarning::showWarning(QStringLiteral("Short?"), QStringLiteral("a"));
    const QSize shortCard = PopUpWarning::instance()->size();
    QCOMPARE(shortCard.width(), 390);
    QVERIFY(shortCard.height() < 600 - 50);

    PopUpWarning::showWarning(QStringLiteral("A long question that wraps ").repeated(8), QStringLiteral("b"));
    const QSize longCard = PopUpWarning::instance()->size();
    QCOMPARE(longCard.width(), 390);
    QVERIFY2(longCard.height() > shortCard.height(), qPrintable(QStringLiteral("%1 %2").arg(longCard.height()).arg(shortCard.height())));
    m_clock->advanceBy(150);
    const QLabel *label = PopUpWarning::instance()->findChild<QLabel *>(QStringLiteral("PrimaryColoredText"));
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QStringLiteral("%1 of %2 pixels shown").arg(label->height()).arg(label->heightForWidth(label->width()))));

    PopUpWarning::showWarning(QStringLiteral("Short?"), QStringLiteral("c"));
    QCOMPARE(PopUpWarning::instance()->size(), shortCard);
}

// A message holding a user's name or a server's text shows its characters as they are;
// nothing in it is read as markup.
void tst_PopUpWarning::messageIsPlainText()
{
    const QString text = QStringLiteral("Remove <b>Ali</b> <img src=\"x\">?");
    PopUpWarning::showWarning(text, QStringLiteral("remove"));
    auto *label = PopUpWarning::instance()->findChild<QLabel *>(QStringLiteral("PrimaryColoredText"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(PopUpWarning::instance()->text(), text);
}

void tst_PopUpWarning::textReadsFromTheLanguagesSide_data()
{
    QTest::addColumn<QString>("madeIn");
    QTest::addColumn<QString>("askedIn");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    const QString persian = LanguageManager::kDefaultWord;
    const QString english = LanguageManager::kEnglishWord;
    QTest::newRow("Persian card") << persian << persian << (Qt::AlignAbsolute | Qt::AlignRight) << Qt::RightToLeft;
    QTest::newRow("made in English, asked in Persian")
            << english << persian << (Qt::AlignAbsolute | Qt::AlignRight) << Qt::RightToLeft;
    QTest::newRow("made in Persian, asked in English")
            << persian << english << (Qt::AlignAbsolute | Qt::AlignLeft) << Qt::LeftToRight;
}

// The one card of the run may be made while another language is in force (the wizard
// switches it as the user chooses): each question reads from its own language's side, a
// Persian one from the right edge.
void tst_PopUpWarning::textReadsFromTheLanguagesSide()
{
    QFETCH(QString, madeIn);
    QFETCH(QString, askedIn);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(Qt::LayoutDirection, direction);
    const auto useLanguage = [](const QString &word) {
        Globals::mainSettingsInstance()->setLanguage(word);
        LanguageManager::instance()->initLanguage();
    };
    useLanguage(madeIn);
    PopUpWarning::instance();
    useLanguage(askedIn);
    PopUpWarning::showWarning(QStringLiteral("آیا می خواهید زبان برنامه تغییر کند؟"), QStringLiteral("language"));
    const auto *label = PopUpWarning::instance()->findChild<QLabel *>(QStringLiteral("PrimaryColoredText"));
    QCOMPARE(label->alignment(), alignment);
    QCOMPARE(PopUpWarning::instance()->layoutDirection(), direction);
    useLanguage(LanguageManager::kEnglishWord);
}

// The card is hidden before its answer goes out, so a screen may ask its next question
// from inside its handler and see it shown.
void tst_PopUpWarning::handlerMayAskAgain()
{
    bool asked = false;
    // The singleton outlives this test: listen only while it runs.
    QObject listening;
    connect(PopUpWarning::instance(), &PopUpWarning::popUpresponse, &listening,
            [&asked](PopUpWarning::response, const QString &applicator) {
                if (applicator != QStringLiteral("first"))
                    return;
                QVERIFY(PopUpWarning::instance()->isHidden());
                PopUpWarning::showWarning(QStringLiteral("Sure?"), QStringLiteral("second"));
                asked = true;
            });
    PopUpWarning::showWarning(QStringLiteral("Clear the chat?"), QStringLiteral("first"));
    PopUpWarning::instance()->yesButtonPressed();
    QVERIFY(asked);
    QVERIFY(PopUpWarning::instance()->isVisible());
    QCOMPARE(PopUpWarning::instance()->applicator(), QStringLiteral("second"));
    QCOMPARE(PopupManager::activePopUp(), PopUpWarning::instance());
}

QTEST_MAIN(tst_PopUpWarning)
#include "tst_popupwarning.moc"
