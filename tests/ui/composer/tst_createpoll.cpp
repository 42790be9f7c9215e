#include "composer/CreatePollWidget.h"
#include "composer/CustomTextEdit.h"
#include "composer/PollChoiceWidget.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/PopupManager.h"
#include "kit/ThemeHandler.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"
#include "kit/material/QtMaterialIconButton.h"
#include "model/message/MessageMetaTypes.h"
#include "model/message/PollData.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "text/EmojiManager.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

const QString kMarkup = QStringLiteral("<b>bold</b> <a href=\"http://example.org\">link</a> "
                                       "<img src=\"file:///etc/hostname\">");

CreatePollWidget *form()
{
    return CreatePollWidget::instance();
}

void typeInto(LineEditWithEmoji *input, const QString &text)
{
    input->setFocus();
    QTest::keyClicks(input, text);
}

// The form's lines hold these texts; lines beyond the list are removed, missing ones added.
void fillLines(const QStringList &texts)
{
    while (form()->choices().size() < texts.size())
        form()->addChoice();
    while (form()->choices().size() > texts.size())
        form()->removeChoice(form()->choices().last());
    for (int i = 0; i < texts.size(); ++i)
        typeInto(form()->choices().at(i)->input(), texts.at(i));
}

QStringList lineTexts()
{
    QStringList texts;
    for (const PollChoiceWidget *line : form()->choices())
        texts << line->text();
    return texts;
}

QStringList lineStates()
{
    QStringList states;
    for (const PollChoiceWidget *line : form()->choices())
        states << line->input()->state();
    return states;
}

} // namespace

class tst_CreatePoll : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startOpensAnEmptyForm();
    void refusedFormKeepsWhatWasTyped_data();
    void refusedFormKeepsWhatWasTyped();
    void postedPollFollowsTheForm_data();
    void postedPollFollowsTheForm();
    void removeButtonTakesItsLine();
    void typedMarkupStaysText();
    void typedEmojiGoAsCharacters();
    void escapeCancels_data();
    void escapeCancels();
    void tabWalksTheOptionFields();

private:
    std::unique_ptr<QWidget> m_window;
};

void tst_CreatePoll::initTestCase()
{
    registerMessageMetaTypes();
    // As the program's start does: typed emoji become pictures.
    EmojiManager::instance()->initTable();
    Globals::mainSettingsInstance()->setLanguage(QStringLiteral("english"));
    LanguageManager::instance()->initLanguage();
}

void tst_CreatePoll::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_window->show();
    PopupManager::setMainWindow(m_window.get());
}

void tst_CreatePoll::cleanup()
{
    CreatePollWidget::deleteInstance();
    PopupManager::deleteInstance();
    m_window.reset();
}

// Every start opens a fresh form for its chat: no question, two empty lines, single choice,
// results visible; what an earlier, cancelled form held is gone.
void tst_CreatePoll::startOpensAnEmptyForm()
{
    form()->start(QStringLiteral("c1"));
    form()->questionInput()->setMessageText(QStringLiteral("Old?"));
    fillLines({"a", "b", "c"});
    form()->multipleChoice()->setChecked(true);
    form()->viewResults()->setChecked(false);
    form()->cancelButton()->click();
    QVERIFY(!form()->isVisible());

    form()->start(QStringLiteral("c2"));
    QCOMPARE(PopupManager::activePopUp(), form());
    QVERIFY(form()->isVisible());
    QCOMPARE(form()->channelId(), QStringLiteral("c2"));
    QVERIFY(form()->questionInput()->toPlainText().isEmpty());
    QCOMPARE(lineTexts(), (QStringList{"", ""}));
    QVERIFY(!form()->multipleChoice()->isChecked());
    QVERIFY(form()->viewResults()->isChecked());
}

void tst_CreatePoll::escapeCancels_data()
{
    QTest::addColumn<bool>("inQuestion");
    QTest::newRow("typing the question") << true;
    QTest::newRow("typing an option") << false;
}

// Escape closes the form as Cancel does, from the question field as from an option line:
// nothing is posted and the window is no longer dimmed.
void tst_CreatePoll::escapeCancels()
{
    QFETCH(bool, inQuestion);
    QSignalSpy posted(form(), &CreatePollWidget::postPoll);
    form()->start(QStringLiteral("c1"));
    form()->questionInput()->setMessageText(QStringLiteral("Tea?"));
    fillLines({"a", "b"});
    QWidget *field = inQuestion ? static_cast<QWidget *>(form()->questionInput()) : form()->choices().at(1)->input();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!form()->isVisible());
    QVERIFY(PopupManager::instance()->isHidden());
    QCOMPARE(posted.size(), 0);
}

void tst_CreatePoll::refusedFormKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("questionState");
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<QStringList>("states");

    QTest::newRow("question of spaces") << "   " << QStringList{"a", "b"} << "Error" << false
                                        << QStringList{"Normal", "Normal"};
    QTest::newRow("one line") << "Tea?" << QStringList{"a"} << "Normal" << true << QStringList{"Normal"};
    QTest::newRow("no line") << "Tea?" << QStringList{} << "Normal" << true << QStringList{};
    QTest::newRow("empty second line, third unchecked") << "Tea?" << QStringList{"a", "", ""} << "Normal" << false
                                                        << QStringList{"Normal", "Error", "Normal"};
}

// "Create" refuses an incomplete form, shows why and keeps every text typed; the poll is
// not posted and the form stays open.
void tst_CreatePoll::refusedFormKeepsWhatWasTyped()
{
    QFETCH(QString, question);
    QFETCH(QStringList, lines);
    QFETCH(QString, questionState);
    QFETCH(bool, errorShown);
    QFETCH(QStringList, states);
    form()->start(QStringLiteral("c1"));
    form()->questionInput()->setMessageText(question);
    fillLines(lines);
    QSignalSpy posted(form(), &CreatePollWidget::postPoll);
    form()->createButton()->click();

    QCOMPARE(posted.count(), 0);
    QVERIFY(form()->isVisible());
    QCOMPARE(form()->questionInput()->toPlainText(), question);
    QCOMPARE(lineTexts(), lines);
    QCOMPARE(form()->questionInput()->state().isEmpty() ? QStringLiteral("Normal") : form()->questionInput()->state(),
             questionState);
    QCOMPARE(form()->errorLabel()->isVisibleTo(form()), errorShown);
    QCOMPARE(lineStates(), states);
    if (errorShown) {
        form()->addButton()->click();
        QVERIFY(!form()->errorLabel()->isVisibleTo(form()));
    }
}

void tst_CreatePoll::postedPollFollowsTheForm_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("removed");   // index of the line removed before posting, or -1
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<bool>("viewResults");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("options");   // "id:text" in id order

    QTest::newRow("single choice") << QStringList{"a", "b"} << -1 << false << true << int(PollType::Radio)
                                   << QStringList{"1:a", "2:b"};
    QTest::newRow("multiple choice, results hidden") << QStringList{"a", "b"} << -1 << true << false
                                                     << int(PollType::Checkbox) << QStringList{"1:a", "2:b"};
    QTest::newRow("second of three removed: ids stay in sequence") << QStringList{"a", "b", "c"} << 1 << false << true
                                                                   << int(PollType::Radio) << QStringList{"1:a", "2:c"};
    QTest::newRow("a line of spaces is an option") << QStringList{"a", "  "} << -1 << false << true
                                                   << int(PollType::Radio) << QStringList{"1:a", "2:  "};
}

// The posted poll holds the question as typed, the lines numbered from 1 in order, the kind
// the check box chose, enabled, without comment box, and goes to the chat the form was last
// started for; the form then closes.
void tst_CreatePoll::postedPollFollowsTheForm()
{
    QFETCH(QStringList, lines);
    QFETCH(int, removed);
    QFETCH(bool, multiple);
    QFETCH(bool, viewResults);
    QFETCH(int, type);
    QFETCH(QStringList, options);
    form()->start(QStringLiteral("earlier chat"));
    form()->start(QStringLiteral("c1"));
    form()->questionInput()->setMessageText(QStringLiteral(" Tea? "));
    fillLines(lines);
    if (removed >= 0)
        form()->removeChoice(form()->choices().at(removed));
    form()->multipleChoice()->setChecked(multiple);
    form()->viewResults()->setChecked(viewResults);
    QSignalSpy posted(form(), &CreatePollWidget::postPoll);
    form()->createButton()->click();

    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.first().at(0).toString(), QStringLiteral("c1"));
    const PollData poll = posted.first().at(1).value<PollData>();
    QCOMPARE(poll.channelId(), QStringLiteral("c1"));
    QCOMPARE(poll.question(), QStringLiteral(" Tea? "));
    QCOMPARE(poll.type(), type);
    QCOMPARE(poll.enable(), true);
    QCOMPARE(poll.haveCommentBox(), false);
    QCOMPARE(poll.commentBoxCharsLimit(), 0);
    QCOMPARE(poll.viewResultStatus(), viewResults);
    QStringList read;
    const QMap<QString, PollOption> map = poll.options();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QCOMPARE(it.value().optionId(), it.key());
        QVERIFY(!it.value().displayCommentBox());
        read << it.key() + QLatin1Char(':') + it.value().text();
    }
    QCOMPARE(read, options);
    QVERIFY(!form()->isVisible());
}

// A line's remove button takes that line out once its click is over; the others keep
// their texts.
void tst_CreatePoll::removeButtonTakesItsLine()
{
    form()->start(QStringLiteral("c1"));
    fillLines({"a", "b", "c"});
    form()->choices().at(1)->findChild<QtMaterialIconButton *>()->click();
    QTRY_COMPARE(lineTexts(), (QStringList{"a", "c"}));
}

// What the user types is text: markup in the question or an option is posted and shown as
// the characters typed, and the question's send key posts nothing.
void tst_CreatePoll::typedMarkupStaysText()
{
    form()->start(QStringLiteral("c1"));
    QSignalSpy posted(form(), &CreatePollWidget::postPoll);
    form()->questionInput()->setFocus();
    QTest::keyClicks(form()->questionInput(), kMarkup);
    QTest::keyClick(form()->questionInput(), Qt::Key_Return);
    QCOMPARE(posted.count(), 0);
    fillLines({kMarkup, QStringLiteral("b")});
    QCOMPARE(form()->questionInput()->getMessage().trimmed(), kMarkup);
    QCOMPARE(form()->choices().first()->text(), kMarkup);
    QVERIFY(!form()->choices().first()->input()->document()->toHtml().contains(QLatin1String("<img")));
    form()->createButton()->click();
    QCOMPARE(posted.count(), 1);
    const PollData poll = posted.first().at(1).value<PollData>();
    QCOMPARE(poll.question().trimmed(), kMarkup);
    QCOMPARE(poll.options().value(QStringLiteral("1")).text(), kMarkup);
}

// An emoji typed into the question or an option shows as a picture in the form and leaves in
// the poll as its own characters, never as the picture's placeholder (U+FFFC) that every
// voter would see as a box.
void tst_CreatePoll::typedEmojiGoAsCharacters()
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const auto typeEmoji = [&smile](QWidget *input) {
        // As an input method or the desktop's emoji keyboard commits it.
        QInputMethodEvent event;
        event.setCommitString(smile);
        QCoreApplication::sendEvent(input, &event);
    };
    form()->start(QStringLiteral("c1"));
    QSignalSpy posted(form(), &CreatePollWidget::postPoll);
    form()->questionInput()->setFocus();
    QTest::keyClicks(form()->questionInput(), QStringLiteral("Tea "));
    typeEmoji(form()->questionInput());
    QTest::keyClicks(form()->questionInput(), QStringLiteral("?"));
    // The form shows a picture in its place.
    QVERIFY(form()->questionInput()->toPlainText().contains(QChar::ObjectReplacementCharacter));
    fillLines({QStringLiteral("yes "), QStringLiteral("no")});
    typeEmoji(form()->choices().first()->input());
    form()->createButton()->click();

    QCOMPARE(posted.count(), 1);
    const PollData poll = posted.first().at(1).value<PollData>();
    QCOMPARE(poll.question(), QStringLiteral("Tea ") + smile + QStringLiteral("?"));
    QCOMPARE(poll.options().value(QStringLiteral("1")).text(), QStringLiteral("yes ") + smile);
}

// Tab from the question goes to the first option's field and on through the others in
// their order, Shift+Tab back; no tab is written into the question or an option.
void tst_CreatePoll::tabWalksTheOptionFields()
{
    form()->start(QStringLiteral("c1"));
    fillLines({"a", "b", "c"});
    QWidget *question = form()->questionInput();
    question->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), question);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form()->choices().at(i)->input());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form()->choices().at(1)->input());
    QVERIFY(!form()->questionInput()->toPlainText().contains(QLatin1Char('\t')));
    QCOMPARE(lineTexts(), (QStringList{"a", "b", "c"}));
}

QTEST_MAIN(tst_CreatePoll)
#include "tst_createpoll.moc"
