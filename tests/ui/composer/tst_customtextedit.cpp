#include "ComposerTestSupport.h"

#include "composer/CustomTextEdit.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "text/EmojiManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QtTest>

namespace {

const QString kGrin = QString::fromUcs4(U"\U0001F600");
const QChar kZwnj(0x200C);

// Every character format of the document that is not plain: a bold or italic run, a colour,
// a link. Emoji pictures are left out.
int formattedRuns(const QTextDocument *document)
{
    int runs = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                continue;
            runs += format.hasProperty(QTextFormat::FontWeight) || format.hasProperty(QTextFormat::FontItalic)
                    || format.hasProperty(QTextFormat::ForegroundBrush) || format.isAnchor();
        }
    }
    return runs;
}

QAction *menuEntry(CustomTextEdit &field, const char *name)
{
    return field.findChild<QAction *>(QLatin1String(name));
}

void selectRange(CustomTextEdit &field, int from, int to)
{
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
}

} // namespace

// The editable text field under the composer and the dialogs' captions: send keys, line breaks,
// what a paste lets in, copies with emoji, its height and its context menu's Delete.
class tst_CustomTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void returnKeys_data();
    void returnKeys();
    void zwnjKeyInsertsOneCharacter_data();
    void zwnjKeyInsertsOneCharacter();
    void messageText_data();
    void messageText();
    void paste_data();
    void paste();
    void dropOfPictureIsReported();
    void copyAndCutGiveEmojiAsCharacters();
    void deleteEntryIsUndoable_data();
    void deleteEntryIsUndoable();
    void menuEntriesFollowState();
    void heightFollowsTextUpToMaximum();
    void editEndsErrorState();
    void escapeIsReported();
    void tabMovesTheFocus();
    void paragraphsTakeTheInterfaceDirectionUntilALetter_data();
    void paragraphsTakeTheInterfaceDirectionUntilALetter();

private:
    std::unique_ptr<CustomTextEdit> m_field;
};

void tst_CustomTextEdit::initTestCase()
{
    EmojiManager::instance()->initTable();
}

void tst_CustomTextEdit::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
    Globals::mainSettingsInstance()->setSendKey(MainSettings::SendOnEnter);
    m_field = std::make_unique<CustomTextEdit>(nullptr);
    m_field->setFixedWidth(300);
    m_field->show();
}

void tst_CustomTextEdit::cleanup()
{
    m_field.reset();
    QApplication::clipboard()->clear();
}

void tst_CustomTextEdit::returnKeys_data()
{
    QTest::addColumn<int>("sendKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("text");
    const int enter = MainSettings::SendOnEnter;
    const int controlEnter = MainSettings::SendOnControlEnter;
    const int ret = Qt::Key_Return;
    const QString same = QStringLiteral("ab");
    const QString broken = QStringLiteral("ab\n");
    QTest::newRow("enter: Return sends") << enter << ret << int(Qt::NoModifier) << true << same;
    QTest::newRow("enter: Shift+Return breaks") << enter << ret << int(Qt::ShiftModifier) << false << broken;
    QTest::newRow("enter: Meta+Return breaks") << enter << ret << int(Qt::MetaModifier) << false << broken;
    QTest::newRow("enter: Ctrl+Return breaks") << enter << ret << int(Qt::ControlModifier) << false << broken;
    QTest::newRow("enter: Alt+Return does nothing") << enter << ret << int(Qt::AltModifier) << false << same;
    QTest::newRow("enter: Ctrl+Shift+Return does nothing")
            << enter << ret << int(Qt::ControlModifier | Qt::ShiftModifier) << false << same;
    QTest::newRow("enter: keypad Enter breaks") << enter << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false
                                                 << broken;
    QTest::newRow("controlEnter: Ctrl+Return sends") << controlEnter << ret << int(Qt::ControlModifier) << true
                                                      << same;
    QTest::newRow("controlEnter: Return breaks") << controlEnter << ret << int(Qt::NoModifier) << false << broken;
    QTest::newRow("controlEnter: Shift+Return breaks") << controlEnter << ret << int(Qt::ShiftModifier) << false
                                                        << broken;
    QTest::newRow("controlEnter: Meta+Return breaks") << controlEnter << ret << int(Qt::MetaModifier) << false
                                                       << broken;
    QTest::newRow("controlEnter: keypad Ctrl+Enter does not send")
            << controlEnter << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false << same;
}

// The send key the user chose sends; the other Return combinations a user types break the line
// or do nothing, and the keypad's Enter never sends. The text stays for the owner to clear.
void tst_CustomTextEdit::returnKeys()
{
    QFETCH(int, sendKey);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, sends);
    QFETCH(QString, text);
    Globals::mainSettingsInstance()->setSendKey(sendKey);
    m_field->setMessageText(QStringLiteral("ab"));
    m_field->moveCursor(QTextCursor::End);
    QSignalSpy sent(m_field.get(), &CustomTextEdit::sendMessage);
    QTest::keyClick(m_field.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sent.count(), sends ? 1 : 0);
    QCOMPARE(m_field->getMessage(), text);
}

void tst_CustomTextEdit::zwnjKeyInsertsOneCharacter_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("alone") << int(Qt::NoModifier);
    QTest::newRow("with Shift") << int(Qt::ShiftModifier);
    QTest::newRow("with Ctrl") << int(Qt::ControlModifier);
}

// The Persian keyboard's zero-width non-joiner key puts exactly U+200C between the letters,
// whatever the event's own text carries.
void tst_CustomTextEdit::zwnjKeyInsertsOneCharacter()
{
    QFETCH(int, modifiers);
    m_field->setMessageText(QStringLiteral("میخواهم"));
    QTextCursor cursor = m_field->textCursor();
    cursor.setPosition(2);
    m_field->setTextCursor(cursor);
    QTest::sendKeyEvent(QTest::Click, m_field.get(), Qt::Key(CustomTextEdit::kZwnjKey), QString(2, kZwnj),
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_field->getMessage(), QStringLiteral("می") + kZwnj + QStringLiteral("خواهم"));
}

void tst_CustomTextEdit::messageText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("empty");
    QTest::newRow("three spaces") << QStringLiteral("   ") << QString() << true;
    QTest::newRow("line breaks and tabs") << QStringLiteral("\n\t\n") << QString() << true;
    QTest::newRow("spaces around a word kept") << QStringLiteral(" hi ") << QStringLiteral(" hi ") << false;
    QTest::newRow("emoji as its characters") << QStringLiteral("a ") + kGrin << QStringLiteral("a ") + kGrin << false;
    QTest::newRow("the placeholder's own words") << QStringLiteral("Compose message") << QStringLiteral("Compose message")
                                                << false;
}

// The message is the text as typed, emoji as characters, or nothing when it is only white
// space; the placeholder is never mistaken for an empty field, nor its words for one.
void tst_CustomTextEdit::messageText()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(bool, empty);
    m_field->setPlaceholderText(QStringLiteral("Compose message"));
    QVERIFY(m_field->isPlaceholderShown());
    m_field->setMessageText(text);
    QCOMPARE(m_field->getMessage(), message);
    QCOMPARE(m_field->isMessageEmpty(), empty);
    QVERIFY(!m_field->isPlaceholderShown());
}

void tst_CustomTextEdit::paste_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QUrl>>("reportedUrls");
    QTest::addColumn<bool>("reportsImage");
    QTest::addColumn<QString>("inserted");
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/tmp/photo.jpg"));
    const QUrl remote(QStringLiteral("https://example.com/a.png"));
    const QString bold = QStringLiteral("<b>bold</b> <i>and</i> <a href=\"https://x.org\">link</a>");
    QTest::newRow("local files, all reported") << QList<QUrl>{local, other} << false << QString() << QString()
                                               << QList<QUrl>{local, other} << false << QString();
    QTest::newRow("a local file and a remote one, both reported")
            << QList<QUrl>{local, remote} << false << QString() << local.toString()
            << QList<QUrl>{local, remote} << false << QString();
    QTest::newRow("remote link only enters as its text")
            << QList<QUrl>{remote} << false << QString() << remote.toString() << QList<QUrl>() << false
            << remote.toString();
    QTest::newRow("a picture is reported") << QList<QUrl>() << true << QString() << QString() << QList<QUrl>()
                                           << true << QString();
    QTest::newRow("rich text enters as plain text") << QList<QUrl>() << false << bold
                                                    << QStringLiteral("bold and link") << QList<QUrl>() << false
                                                    << QStringLiteral("bold and link");
    QTest::newRow("markup alone enters as its plain text")
            << QList<QUrl>() << false << bold << QString() << QList<QUrl>() << false
            << QStringLiteral("bold and link");
}

// A paste reports local files and pictures to the owner and inserts nothing of them; anything
// else enters as plain text, never with formatting or links of its source.
void tst_CustomTextEdit::paste()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, withImage);
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QList<QUrl>, reportedUrls);
    QFETCH(bool, reportsImage);
    QFETCH(QString, inserted);
    auto *source = new QMimeData;
    if (!urls.isEmpty())
        source->setUrls(urls);
    if (withImage) {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::green);
        source->setImageData(picture);
    }
    if (!html.isEmpty())
        source->setHtml(html);
    if (!text.isEmpty())
        source->setText(text);
    QApplication::clipboard()->setMimeData(source);
    QSignalSpy files(m_field.get(), &CustomTextEdit::clipboardData);
    QSignalSpy pictures(m_field.get(), &CustomTextEdit::clipboardImageData);
    m_field->paste();
    QCOMPARE(files.count(), reportedUrls.isEmpty() ? 0 : 1);
    if (!reportedUrls.isEmpty())
        QCOMPARE(files.at(0).at(0).value<QList<QUrl>>(), reportedUrls);
    QCOMPARE(pictures.count(), reportsImage ? 1 : 0);
    if (reportsImage)
        QCOMPARE(pictures.at(0).at(0).value<QPixmap>().size(), QSize(8, 6));
    QCOMPARE(m_field->getMessage(), inserted);
    QCOMPARE(formattedRuns(m_field->document()), 0);
}

// A dropped picture is taken like a pasted one (reported, not inserted), though the editor
// itself would refuse a drop without text.
void tst_CustomTextEdit::dropOfPictureIsReported()
{
    QMimeData source;
    source.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QSignalSpy pictures(m_field.get(), &CustomTextEdit::clipboardImageData);
    const QPoint at = m_field->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_field->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_field->viewport(), &drop);
    QCOMPARE(pictures.count(), 1);
    QCOMPARE(m_field->getMessage(), QString());
}

// Copy and cut put the emoji's characters on the clipboard, never a picture's placeholder;
// without a selection they leave the clipboard alone.
void tst_CustomTextEdit::copyAndCutGiveEmojiAsCharacters()
{
    m_field->setMessageText(QStringLiteral("ok ") + kGrin + QStringLiteral(" go"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(m_field.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    selectRange(*m_field, 1, 5);
    QTest::keyClick(m_field.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("k ") + kGrin + QStringLiteral(" "));
    selectRange(*m_field, 0, 4);
    QTest::keyClick(m_field.get(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ok ") + kGrin);
    QCOMPARE(m_field->getMessage(), QStringLiteral(" go"));
}

void tst_CustomTextEdit::deleteEntryIsUndoable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("left");
    QTest::newRow("a selection goes") << 0 << 6 << QStringLiteral("world");
    QTest::newRow("without a selection everything goes") << 3 << 3 << QString();
}

// The menu's Delete removes what is selected, or the whole text without a selection, and Undo
// brings it back: a mistaken click loses nothing.
void tst_CustomTextEdit::deleteEntryIsUndoable()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, left);
    QAction *deleteEntry = menuEntry(*m_field, "deleteAction");
    QVERIFY(deleteEntry);
    QVERIFY(!deleteEntry->isEnabled());
    QTest::keyClicks(m_field.get(), QStringLiteral("hello world"));
    QVERIFY(deleteEntry->isEnabled());
    selectRange(*m_field, from, to);
    deleteEntry->trigger();
    QCOMPARE(m_field->getMessage(), left);
    QCOMPARE(deleteEntry->isEnabled(), !left.isEmpty());
    QAction *undoEntry = menuEntry(*m_field, "undoAction");
    QVERIFY(undoEntry->isEnabled());
    undoEntry->trigger();
    QCOMPARE(m_field->getMessage(), QStringLiteral("hello world"));
}

// The menu offers Cut and Copy with a selection, Paste with something on the clipboard (decided
// as the menu opens), Undo after an edit and Select all always.
void tst_CustomTextEdit::menuEntriesFollowState()
{
    const auto enabled = [this](const char *name) { return menuEntry(*m_field, name)->isEnabled(); };
    QVERIFY(enabled("selectAllAction"));
    QVERIFY(!enabled("undoAction") && !enabled("redoAction") && !enabled("cutAction") && !enabled("copyAction"));
    QTest::keyClicks(m_field.get(), QStringLiteral("abc"));
    QVERIFY(enabled("undoAction"));
    selectRange(*m_field, 0, 2);
    QVERIFY(enabled("cutAction") && enabled("copyAction"));
    selectRange(*m_field, 1, 1);
    QVERIFY(!enabled("cutAction") && !enabled("copyAction"));
    menuEntry(*m_field, "undoAction")->trigger();
    QVERIFY(enabled("redoAction"));

    QMenu *menu = m_field->findChild<QMenu *>();
    for (const bool filled : {true, false}) {
        if (filled)
            QApplication::clipboard()->setText(QStringLiteral("x"));
        else
            QApplication::clipboard()->clear();
        QTimer::singleShot(0, menu, &QMenu::close);
        m_field->ContextMenuRequested(QPoint(1, 1));
        QCOMPARE(enabled("pasteAction"), filled);
    }
}

// The field grows with its lines: the first fit always reports, each new height reports once,
// and at the maximum it reports once and then scrolls without reporting.
void tst_CustomTextEdit::heightFollowsTextUpToMaximum()
{
    QSignalSpy changes(m_field.get(), &CustomTextEdit::heightChanged);
    m_field->adjustHeight();
    QCOMPARE(changes.count(), 1);
    const int oneLine = m_field->height();
    QVERIFY(oneLine > 0 && oneLine < CustomTextEdit::kDefaultMaxHeight);
    m_field->adjustHeight();
    QCOMPARE(changes.count(), 1);

    QTest::keyClicks(m_field.get(), QStringLiteral("a"));
    QTest::keyClick(m_field.get(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(m_field->height() > oneLine);
    int reportsAtMaximum = 0;
    for (int line = 0; line < 30; ++line) {
        changes.clear();
        QTest::keyClick(m_field.get(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(m_field->height() <= CustomTextEdit::kDefaultMaxHeight);
        if (m_field->height() == CustomTextEdit::kDefaultMaxHeight)
            reportsAtMaximum += changes.count();
        else
            QVERIFY(changes.count() >= 1);
    }
    QCOMPARE(m_field->height(), CustomTextEdit::kDefaultMaxHeight);
    QCOMPARE(reportsAtMaximum, 1);
}

// An owner's error look lasts until the user's next edit.
void tst_CustomTextEdit::editEndsErrorState()
{
    m_field->setState(QStringLiteral("Error"));
    QCOMPARE(m_field->state(), QStringLiteral("Error"));
    QTest::keyClicks(m_field.get(), QStringLiteral("x"));
    QCOMPARE(m_field->state(), QStringLiteral("Normal"));
}

// Escape leaves the field to its owner (closing a bar) and changes nothing in the text.
void tst_CustomTextEdit::escapeIsReported()
{
    m_field->setMessageText(QStringLiteral("draft"));
    QSignalSpy escapes(m_field.get(), &CustomTextEdit::escapePressed);
    QTest::keyClick(m_field.get(), Qt::Key_Escape);
    QCOMPARE(escapes.count(), 1);
    QCOMPARE(m_field->getMessage(), QStringLiteral("draft"));
}

// Tab and Shift+Tab move to the next and the previous field, as in every other field of a
// form; no tab character enters the text.
void tst_CustomTextEdit::tabMovesTheFocus()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *before = new QLineEdit(&form);
    auto *field = new CustomTextEdit(&form);
    auto *after = new QLineEdit(&form);
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(field->getMessage(), QStringLiteral("ab"));
    QTRY_VERIFY(after->hasFocus());
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(field->getMessage(), QStringLiteral("ab"));
    QTRY_VERIFY(before->hasFocus());
}

void tst_CustomTextEdit::paragraphsTakeTheInterfaceDirectionUntilALetter_data()
{
    QTest::addColumn<int>("interface");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromTheRight");
    const int persian = Qt::RightToLeft;
    const int english = Qt::LeftToRight;
    QTest::newRow("Persian, empty") << persian << QString() << true;
    QTest::newRow("Persian, an emoji alone") << persian << kGrin << true;
    QTest::newRow("Persian, digits and signs") << persian << QStringLiteral("12:30 !") << true;
    QTest::newRow("Persian, a Latin word") << persian << QStringLiteral("hello") << false;
    QTest::newRow("Persian, an emoji then a Latin word") << persian << kGrin + QStringLiteral(" ok") << false;
    QTest::newRow("English, empty") << english << QString() << false;
    QTest::newRow("English, an emoji alone") << english << kGrin << false;
    QTest::newRow("English, a Persian word") << english << QStringLiteral("سلام") << true;
}

// An empty field, and a paragraph with no letter yet (emoji, digits), runs in the
// interface's direction: in Persian the caret and a first emoji start at the right, where the
// placeholder stands; the first letter then decides the paragraph's direction.
void tst_CustomTextEdit::paragraphsTakeTheInterfaceDirectionUntilALetter()
{
    QFETCH(int, interface);
    QFETCH(QString, text);
    QFETCH(bool, fromTheRight);
    m_field->setLayoutDirection(Qt::LayoutDirection(interface));
    m_field->setPlaceholderText(QStringLiteral("Compose message"));
    m_field->setFocus();
    if (!text.isEmpty())
        m_field->insertPlainText(text);
    QTextCursor start = m_field->textCursor();
    start.movePosition(QTextCursor::Start);
    m_field->setTextCursor(start);
    const int caret = m_field->cursorRect().center().x();
    QVERIFY2(fromTheRight ? caret > m_field->width() * 3 / 4 : caret < m_field->width() / 4,
             qPrintable(QString::number(caret)));
    // Cleared again, the field goes back to the interface's direction.
    m_field->clear();
    const int emptyCaret = m_field->cursorRect().center().x();
    QCOMPARE(emptyCaret > m_field->width() / 2, interface == Qt::RightToLeft);
}

QTEST_MAIN(tst_CustomTextEdit)
#include "tst_customtextedit.moc"
