#include "kit/CustomLineEdit.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/SearchBar.h"
#include "kit/SearchInput.h"
#include "kit/material/QtMaterialIconButton.h"
#include "text/EmojiManager.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

namespace {
const QString kHint = QStringLiteral("Name");
const QString kGrin = QString::fromUcs4(U"\U0001F600");
} // namespace

class tst_LineEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newInputShowsHint();
    void hintRule_data();
    void hintRule();
    void typingReplacesHintAndDeletingBringsItBack();
    void passwordShowsHintInClear();
    void pasteOverSelectedHintStaysWhole();
    void errorStateLastsUntilNextChange();
    void emojiInputKeepsOneParagraph();
    void emojiInputClearTextShowsHint();
    void searchKeys_data();
    void searchKeys();
    void searchBarCloseButton();
    void searchBarLayoutAndFocus();
};

void tst_LineEdits::initTestCase()
{
    EmojiManager::instance()->initTable();
}

// A new input shows its hint as its text, reports itself empty, ignores the deleting keys
// and keeps the caret in front of the hint.
void tst_LineEdits::newInputShowsHint()
{
    CustomLineEdit edit(kHint, nullptr);
    QCOMPARE(edit.text(), kHint);
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.state(), CustomLineEdit::kNormal);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(edit.text(), kHint);
    edit.setCursorPosition(2);
    QCOMPARE(edit.cursorPosition(), 0);

    LineEditWithEmoji emojiEdit(kHint, nullptr);
    QCOMPARE(emojiEdit.getText(0, -1), kHint);
    QVERIFY(emojiEdit.isEmpty());
    QTest::keyClick(&emojiEdit, Qt::Key_Delete);
    QCOMPARE(emojiEdit.getText(0, -1), kHint);
    QTextCursor cursor = emojiEdit.textCursor();
    cursor.setPosition(2);
    emojiEdit.setTextCursor(cursor);
    QCOMPARE(emojiEdit.textCursor().position(), 0);
}

void tst_LineEdits::hintRule_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("one letter") << kHint << QStringLiteral("a") << QStringLiteral("a") << CustomLineEdit::kChanged
                                << QStringList{QStringLiteral("a")};
    QTest::newRow("a word") << kHint << QStringLiteral("abc") << QStringLiteral("abc") << CustomLineEdit::kChanged
                            << QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")};
    QTest::newRow("the hint itself typed") << kHint << kHint << kHint << CustomLineEdit::kChanged
                                           << QStringList{QStringLiteral("N"), QStringLiteral("Na"),
                                                          QStringLiteral("Nam"), kHint};
    // Without a hint there is nothing to replace: the first letter is reported like the rest.
    QTest::newRow("no hint") << QString() << QStringLiteral("ab") << QStringLiteral("ab") << QString()
                             << QStringList{QStringLiteral("a"), QStringLiteral("ab")};
}

// Typing in front of a shown hint gives exactly the typed text, the state "Changed" and one
// stringChanged per new text, in both inputs.
void tst_LineEdits::hintRule()
{
    QFETCH(QString, hint);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, state);
    QFETCH(QStringList, emitted);
    CustomLineEdit edit(hint, nullptr);
    QSignalSpy changed(&edit, &CustomLineEdit::stringChanged);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.state(), state);
    QStringList got;
    for (const QList<QVariant> &arguments : changed)
        got << arguments.at(0).toString();
    QCOMPARE(got, emitted);

    LineEditWithEmoji emojiEdit(hint, nullptr);
    QSignalSpy emojiChanged(&emojiEdit, &LineEditWithEmoji::stringChanged);
    QTest::keyClicks(&emojiEdit, typed);
    QCOMPARE(emojiEdit.getText(0, -1), text);
    QCOMPARE(emojiEdit.state(), state);
    got.clear();
    for (const QList<QVariant> &arguments : emojiChanged)
        got << arguments.at(0).toString();
    QCOMPARE(got, emitted);
}

// Deleting the last typed character brings the hint back with "Normal" and an empty
// stringChanged.
void tst_LineEdits::typingReplacesHintAndDeletingBringsItBack()
{
    CustomLineEdit edit(kHint, nullptr);
    QTest::keyClick(&edit, Qt::Key_A);
    QSignalSpy changed(&edit, &CustomLineEdit::stringChanged);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), kHint);
    QCOMPARE(edit.state(), CustomLineEdit::kNormal);
    QVERIFY(edit.isEmpty());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString());

    LineEditWithEmoji emojiEdit(kHint, nullptr);
    QTest::keyClick(&emojiEdit, Qt::Key_A);
    QSignalSpy emojiChanged(&emojiEdit, &LineEditWithEmoji::stringChanged);
    QTest::keyClick(&emojiEdit, Qt::Key_Backspace);
    QCOMPARE(emojiEdit.getText(0, -1), kHint);
    QCOMPARE(emojiEdit.state(), CustomLineEdit::kNormal);
    QVERIFY(emojiEdit.isEmpty());
    QCOMPARE(emojiChanged.count(), 1);
    QCOMPARE(emojiChanged.at(0).at(0).toString(), QString());
}

// A password input shows its hint in clear and what is typed masked.
void tst_LineEdits::passwordShowsHintInClear()
{
    CustomLineEdit edit(kHint, nullptr);
    edit.setTextEchoMode(QLineEdit::Password);
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
    QTest::keyClicks(&edit, QStringLiteral("secret"));
    QCOMPARE(edit.echoMode(), QLineEdit::Password);
    QCOMPARE(edit.text(), QStringLiteral("secret"));
    edit.clearText();
    QCOMPARE(edit.echoMode(), QLineEdit::Normal);
    QCOMPARE(edit.text(), kHint);
}

// A paste over the selected hint replaces it and keeps the pasted text whole, even when the
// pasted text holds the hint.
void tst_LineEdits::pasteOverSelectedHintStaysWhole()
{
    CustomLineEdit edit(kHint, nullptr);
    const QString pasted = QStringLiteral("My Name is long");
    QApplication::clipboard()->setText(pasted);
    edit.selectAll();
    edit.paste();
    QCOMPARE(edit.text(), pasted);
    QVERIFY(!edit.isEmpty());
}

// "Error" set by a screen changes the look only; the next change of text sets the rule's state.
void tst_LineEdits::errorStateLastsUntilNextChange()
{
    CustomLineEdit edit(kHint, nullptr);
    edit.setState(CustomLineEdit::kError);
    QCOMPARE(edit.state(), CustomLineEdit::kError);
    QCOMPARE(edit.property("state").toString(), CustomLineEdit::kError);
    QTest::keyClick(&edit, Qt::Key_B);
    QCOMPARE(edit.state(), CustomLineEdit::kChanged);
}

// The emoji input keeps one paragraph, shows a typed emoji as a picture and reports it as
// characters.
void tst_LineEdits::emojiInputKeepsOneParagraph()
{
    LineEditWithEmoji edit(kHint, nullptr);
    QSignalSpy changed(&edit, &LineEditWithEmoji::stringChanged);
    QTest::keyClicks(&edit, QStringLiteral("hi"));
    edit.textCursor().insertText(kGrin);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.document()->blockCount(), 1);
    QCOMPARE(edit.getText(0, -1), QStringLiteral("hi") + kGrin);
    QCOMPARE(edit.document()->toRawText().count(QChar(QChar::ObjectReplacementCharacter)), 1);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("hi") + kGrin);
}

// clearText on an input with a hint shows the hint again and tells the listeners.
void tst_LineEdits::emojiInputClearTextShowsHint()
{
    LineEditWithEmoji edit(kHint, nullptr);
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    QVERIFY(!edit.isEmpty());
    QSignalSpy changed(&edit, &LineEditWithEmoji::stringChanged);
    edit.clearText();
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.getText(0, -1), kHint);
    QCOMPARE(edit.state(), CustomLineEdit::kNormal);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last().at(0).toString(), QString());
}

void tst_LineEdits::searchKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("cursorAfter");
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QStringLiteral("upPressed") << 2;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << QStringLiteral("downPressed") << 2;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << QStringLiteral("enterPressed") << 2;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("enterPressed") << 2;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << QStringLiteral("escapePressed") << 2;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << QStringLiteral("upPressed") << 2;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << QStringLiteral("leftKeyPressed") << 2;
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << QStringLiteral("rightKeyPressed") << 2;
    QTest::newRow("plain Left moves the cursor") << int(Qt::Key_Left) << int(Qt::NoModifier) << QString() << 1;
    QTest::newRow("plain Right moves the cursor") << int(Qt::Key_Right) << int(Qt::NoModifier) << QString() << 3;
    QTest::newRow("Alt+Up reaches the line edit") << int(Qt::Key_Up) << int(Qt::AltModifier) << QString() << 2;
    QTest::newRow("Alt+keypad Left is not only Alt") << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::KeypadModifier)
                                                    << QString() << -1;
}

// The search field's keys: list moves become signals and never reach the text; only Alt with
// Left or Right pages sideways; every other key edits as usual.
void tst_LineEdits::searchKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, signal);
    QFETCH(int, cursorAfter);
    SearchInput input(nullptr);
    input.setText(QStringLiteral("abcd"));
    input.setCursorPosition(2);
    QStringList emitted;
    const QStringList names{QStringLiteral("upPressed"), QStringLiteral("downPressed"), QStringLiteral("enterPressed"),
                            QStringLiteral("escapePressed"), QStringLiteral("rightKeyPressed"),
                            QStringLiteral("leftKeyPressed")};
    connect(&input, &SearchInput::upPressed, this, [&] { emitted << names.at(0); });
    connect(&input, &SearchInput::downPressed, this, [&] { emitted << names.at(1); });
    connect(&input, &SearchInput::enterPressed, this, [&] { emitted << names.at(2); });
    connect(&input, &SearchInput::escapePressed, this, [&] { emitted << names.at(3); });
    connect(&input, &SearchInput::rightKeyPressed, this, [&] { emitted << names.at(4); });
    connect(&input, &SearchInput::leftKeyPressed, this, [&] { emitted << names.at(5); });
    QTest::keyClick(&input, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(emitted, signal.isEmpty() ? QStringList() : QStringList{signal});
    if (cursorAfter >= 0)
        QCOMPARE(input.cursorPosition(), cursorAfter);
    QCOMPARE(input.text(), QStringLiteral("abcd"));
}

// The close button shows exactly while text is typed; clicking it empties the input, tells
// the listeners once and leaves the focus where it was.
void tst_LineEdits::searchBarCloseButton()
{
    QWidget window;
    SearchBar bar(&window);
    QLineEdit other(&window);
    other.move(0, 100);
    bar.resize(300, bar.height());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy changed(&bar, &SearchBar::textChanged);
    QVERIFY(bar.closeButton()->isHidden());
    QTest::keyClick(bar.input(), Qt::Key_A);
    QVERIFY(bar.closeButton()->isVisible());
    QTest::keyClick(bar.input(), Qt::Key_Backspace);
    QVERIFY(bar.closeButton()->isHidden());
    QCOMPARE(changed.count(), 2);
    bar.setText(QStringLiteral("abc"));
    QVERIFY(bar.closeButton()->isVisible());
    changed.clear();
    other.setFocus();
    QTest::mouseClick(bar.closeButton(), Qt::LeftButton);
    QCOMPARE(bar.text(), QString());
    QVERIFY(bar.closeButton()->isHidden());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString());
    QVERIFY(!bar.input()->hasFocus());
    QSignalSpy escape(&bar, &SearchBar::escapePressed);
    QTest::keyClick(bar.input(), Qt::Key_Escape);
    QCOMPARE(escape.count(), 1);
}

// In the Persian interface the close button stands left of the input; focus fades the
// border in and losing it fades it out.
void tst_LineEdits::searchBarLayoutAndFocus()
{
    QWidget window;
    auto *bar = new SearchBar(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 100);
    bar->resize(300, bar->height());
    bar->setText(QStringLiteral("x"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(bar->closeButton()->geometry().right() < bar->input()->geometry().left());
    QCOMPARE(bar->borderOpacity(), 0.0);
    window.activateWindow();
    bar->focusInput();
    QTRY_COMPARE(bar->borderOpacity(), 1.0);
    other->setFocus();
    QTRY_COMPARE(bar->borderOpacity(), 0.0);
}

QTEST_MAIN(tst_LineEdits)
#include "tst_lineedits.moc"
