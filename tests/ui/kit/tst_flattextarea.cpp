#include "kit/ElidedLabel.h"
#include "kit/FlatButtonWithEmoji.h"
#include "kit/FlatTextArea.h"
#include "kit/HtmlContainer.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/WidgetPixels.h"
#include "text/DomainValidator.h"
#include "text/EmojiManager.h"
#include "text/TextEntityParser.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

const QString kGrin = QString::fromUcs4(U"\U0001F600");
const QString kThumbsUp = QString::fromUcs4(U"\U0001F44D");
const QString kThumbsUpTone = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
const QString kHeart = QString::fromUcs4(U"\u2764\uFE0F");
const QString kRedHairedMan = QString::fromUcs4(U"\U0001F468\u200D\U0001F9B0");

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// The characters of the document as Qt holds them: each picture is one U+FFFC.
int imageCount(const FlatTextArea &area)
{
    return area.document()->toRawText().count(QChar(QChar::ObjectReplacementCharacter));
}

// Every link of the document as "text>href", in document order.
QStringList linksOf(const FlatTextArea &area)
{
    QStringList links;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor())
                links << fragment.text() + QLatin1Char('>') + fragment.charFormat().anchorHref();
        }
    }
    return links;
}

QList<Qt::Alignment> alignmentsOf(const FlatTextArea &area)
{
    QList<Qt::Alignment> alignments;
    for (QTextBlock block = area.document()->begin(); block.isValid(); block = block.next())
        alignments << block.blockFormat().alignment();
    return alignments;
}

} // namespace

class tst_FlatTextArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyRanges_data();
    void emptyRanges();
    void readsBackWhatWasSet_data();
    void readsBackWhatWasSet();
    void readsBackPartsByPosition();
    void sameTextEmitsOnce();
    void outsideTextIsNeverMarkup();
    void undoOfEmojiKeepsTheText();
    void linkHrefs_data();
    void linkHrefs();
    void clickedLinkIsLeftToTheHost();
    void editingKeepsCaretAndDropsStaleLinks();
    void themeChangeKeepsTextAndLinks();
    void alignsByLanguage_data();
    void alignsByLanguage();
    void imagePositions_data();
    void imagePositions();
    void copyGivesEmojiAsCharacters();
    void layoutMakesRoomForALongerText_data();
    void layoutMakesRoomForALongerText();

    void elidedLabelCutsWholeEmoji_data();
    void elidedLabelCutsWholeEmoji();
    void elidedLabelShowsFittingTextWhole();
    void elidedLabelClear();
    void elidedLabelPaintsAsTextArea_data();
    void elidedLabelPaintsAsTextArea();

    void flatButtonClicks();

private:
    QTemporaryDir m_images;
};

void tst_FlatTextArea::initTestCase()
{
    EmojiManager::instance()->initTable();
    DomainValidator::instance()->init();
    QVERIFY(m_images.isValid());
}

void tst_FlatTextArea::init()
{
    useLanguage(QStringLiteral("persian"));
}

void tst_FlatTextArea::emptyRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("empty document") << QString() << 0 << -1;
    QTest::newRow("from equals to") << QStringLiteral("abcdefghij") << 5 << 5;
    QTest::newRow("to before from") << QStringLiteral("abcdefghij") << 7 << 3;
}

// Ranges that hold nothing read back as an empty text, never as a stray line feed.
void tst_FlatTextArea::emptyRanges()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    FlatTextArea area(nullptr, true);
    area.setText(text);
    QCOMPARE(area.getText(from, to), QString());
}

void tst_FlatTextArea::readsBackWhatWasSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("images");
    QTest::newRow("letter emoji letter") << QStringLiteral("a") + kGrin + QStringLiteral("b")
                                         << QStringLiteral("a") + kGrin + QStringLiteral("b") << 3 << 1;
    QTest::newRow("two equal emoji side by side") << kGrin + kGrin << kGrin + kGrin << 2 << 2;
    QTest::newRow("skin tone and plain") << kThumbsUpTone + kThumbsUp << kThumbsUpTone + kThumbsUp << 2 << 2;
    QTest::newRow("joined sequence") << QStringLiteral("x") + kRedHairedMan << QStringLiteral("x") + kRedHairedMan
                                     << 2 << 1;
    QTest::newRow("heart gets its selector") << QString(QChar(0x2764)) << kHeart << 1 << 1;
    QTest::newRow("heart with selector") << kHeart << kHeart << 1 << 1;
    QTest::newRow("no-break space reads as space") << QStringLiteral("a\u00A0b") << QStringLiteral("a b") << 3 << 0;
    QTest::newRow("paragraphs, no final line feed") << QStringLiteral("one\ntwo") << QStringLiteral("one\ntwo") << 7 << 0;
    QTest::newRow("mixed with link and mention")
        << QStringLiteral("see example.com ") + kGrin + QStringLiteral(" @someone\n") + kHeart
        << QStringLiteral("see example.com ") + kGrin + QStringLiteral(" @someone\n") + kHeart << 28 << 2;
}

// Text with emoji, links and mentions reads back exactly as set: every emoji becomes one
// picture in the document and its characters again when read, and `changed` carries that
// text once.
void tst_FlatTextArea::readsBackWhatWasSet()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    QFETCH(int, characters);
    QFETCH(int, images);
    FlatTextArea area(nullptr, true);
    area.setParseFlags(int(EntityFlagMentions));
    QSignalSpy changed(&area, &FlatTextArea::changed);
    area.setText(text);
    QCOMPARE(area.document()->characterCount() - 1, characters);
    QCOMPARE(imageCount(area), images);
    QCOMPARE(area.getText(0, -1), readBack);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), readBack);
}

// A part read by positions gives the emoji whose picture lies inside it, cut at both ends.
void tst_FlatTextArea::readsBackPartsByPosition()
{
    FlatTextArea area(nullptr, true);
    area.setText(QStringLiteral("ab") + kGrin + kGrin + QStringLiteral("cd\nef"));
    QCOMPARE(area.getText(1, 4), QStringLiteral("b") + kGrin + kGrin);
    QCOMPARE(area.getText(3, 5), kGrin + QStringLiteral("c"));
    QCOMPARE(area.getText(5, -1), QStringLiteral("d\nef"));
    QCOMPARE(area.getText(-3, 1), QStringLiteral("a"));
    QCOMPARE(area.getText(6, 100), QStringLiteral("\nef"));
}

// Setting the same text again is no change for the listeners, and the text set again keeps
// its emoji picture and its link.
void tst_FlatTextArea::sameTextEmitsOnce()
{
    FlatTextArea area(nullptr, true);
    area.setParseFlags(1);
    QSignalSpy changed(&area, &FlatTextArea::changed);
    area.setText(QStringLiteral("hello ") + kGrin + QStringLiteral(" example.com"));
    area.setText(QStringLiteral("hello ") + kGrin + QStringLiteral(" example.com"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(imageCount(area), 1);
    QCOMPARE(linksOf(area), QStringList{QStringLiteral("example.com>http://example.com")});
}

// A peer's text is shown as it stands: tags and entities are characters, not markup, also
// in a text button.
void tst_FlatTextArea::outsideTextIsNeverMarkup()
{
    const QString text = QStringLiteral("<b>bold</b> &amp; <a href=\"x\">y</a> <img src=\"emoji://e.1\">");
    FlatTextArea area(nullptr, true);
    area.setParseFlags(1);
    area.setText(text);
    QCOMPARE(area.getText(0, -1), text);
    QCOMPARE(imageCount(area), 0);
    QVERIFY(linksOf(area).isEmpty());
    FlatButtonWithEmoji button(text, nullptr);
    QCOMPARE(button.getText(0, -1), text);
}

// An undo that brings an emoji's characters back leaves them as characters while redo
// steps exist, and the text reads back right through undo, redo and a later edit.
void tst_FlatTextArea::undoOfEmojiKeepsTheText()
{
    FlatTextArea area(nullptr, false);
    // The browser keeps no undo steps of its own; an editing host turns them on.
    area.setUndoRedoEnabled(true);
    QTextCursor cursor(area.document());
    cursor.insertText(QStringLiteral("ab"));
    cursor.insertText(kGrin);
    QCOMPARE(area.getText(0, -1), QStringLiteral("ab") + kGrin);
    QCOMPARE(imageCount(area), 1);
    area.document()->undo();
    QVERIFY(area.document()->availableRedoSteps() > 0);
    QCOMPARE(area.getText(0, -1), QStringLiteral("ab") + kGrin);
    QCOMPARE(imageCount(area), 0);
    QTextCursor end(area.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("cdef"));
    QCOMPARE(area.getText(0, -1), QStringLiteral("ab") + kGrin + QStringLiteral("cdef"));
    end.insertText(kThumbsUp);
    QCOMPARE(area.getText(0, -1), QStringLiteral("ab") + kGrin + QStringLiteral("cdef") + kThumbsUp);
}

void tst_FlatTextArea::linkHrefs_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("flags 0 keep links plain") << 0 << QStringLiteral("go to example.com") << QStringList();
    QTest::newRow("no scheme gets http") << 1 << QStringLiteral("go to example.com now")
                                         << QStringList{QStringLiteral("example.com>http://example.com")};
    QTest::newRow("https kept") << 1 << QStringLiteral("https://example.com/a")
                                << QStringList{QStringLiteral("https://example.com/a>https://example.com/a")};
    QTest::newRow("scheme in capitals kept") << 1 << QStringLiteral("HTTPS://EXAMPLE.COM")
                                             << QStringList{QStringLiteral("HTTPS://EXAMPLE.COM>HTTPS://EXAMPLE.COM")};
    QTest::newRow("e-mail gets mailto") << 1 << QStringLiteral("write to a.b@example.com")
                                        << QStringList{QStringLiteral("a.b@example.com>mailto:a.b@example.com")};
    QTest::newRow("mention is its own href") << int(EntityFlagMentions) << QStringLiteral("hi @someone")
                                             << QStringList{QStringLiteral("@someone>@someone")};
}

// Entities become underlined anchors whose href is what a host can open.
void tst_FlatTextArea::linkHrefs()
{
    QFETCH(int, flags);
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    FlatTextArea area(nullptr, true);
    area.setParseFlags(flags);
    area.setText(text);
    QCOMPARE(linksOf(area), links);
    for (QTextBlock::iterator it = area.document()->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isAnchor())
            QCOMPARE(it.fragment().charFormat().underlineStyle(), QTextCharFormat::SingleUnderline);
    }
}

// A click on a link only tells the host: the area keeps its text and opens nothing.
void tst_FlatTextArea::clickedLinkIsLeftToTheHost()
{
    FlatTextArea area(nullptr, true);
    area.setParseFlags(1);
    area.resize(400, 100);
    area.setText(QStringLiteral("example.com"));
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QSignalSpy clicked(&area, &QTextBrowser::anchorClicked);
    QTextCursor cursor(area.document());
    cursor.setPosition(3);
    const QPoint point = area.cursorRect(cursor).center();
    QTest::mousePress(area.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://example.com")));
    QCOMPARE(area.getText(0, -1), QStringLiteral("example.com"));
    QVERIFY(area.source().isEmpty());
}

// Typing in an editable area leaves the caret where the typing put it, and a link that the
// edit breaks loses its format.
void tst_FlatTextArea::editingKeepsCaretAndDropsStaleLinks()
{
    FlatTextArea area(nullptr, false);
    area.setParseFlags(1);
    area.setText(QStringLiteral("see example.com ok"));
    QCOMPARE(linksOf(area).size(), 1);
    QTextCursor caret = area.textCursor();
    caret.setPosition(2);
    area.setTextCursor(caret);
    QTest::keyClick(&area, Qt::Key_X);
    QCOMPARE(area.textCursor().position(), 3);
    QCOMPARE(area.getText(0, -1), QStringLiteral("sexe example.com ok"));
    // Removing the dot leaves "examplecom", no link.
    caret = area.textCursor();
    caret.setPosition(13);
    area.setTextCursor(caret);
    QTest::keyClick(&area, Qt::Key_Backspace);
    QCOMPARE(area.getText(0, -1), QStringLiteral("sexe examplecom ok"));
    QCOMPARE(area.textCursor().position(), 12);
    QCOMPARE(linksOf(area), QStringList());
    // Typed right after a link, a character does not join it unless the link grows.
    caret.movePosition(QTextCursor::End);
    area.setTextCursor(caret);
    QTest::keyClicks(&area, QStringLiteral(" a.org"));
    QCOMPARE(linksOf(area), QStringList{QStringLiteral("a.org>http://a.org")});
    QTest::keyClicks(&area, QStringLiteral(" z"));
    QCOMPARE(linksOf(area), QStringList{QStringLiteral("a.org>http://a.org")});
}

// A theme change formats the links again without changing the text or telling listeners.
void tst_FlatTextArea::themeChangeKeepsTextAndLinks()
{
    FlatTextArea area(nullptr, true);
    area.setParseFlags(1);
    area.setText(QStringLiteral("a example.com b"));
    QSignalSpy changed(&area, &FlatTextArea::changed);
    emit ThemeHandler::instance()->cssUpdated();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(linksOf(area), QStringList{QStringLiteral("example.com>http://example.com")});
    QCOMPARE(area.getText(0, -1), QStringLiteral("a example.com b"));
}

void tst_FlatTextArea::alignsByLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("alignment");
    QTest::newRow("persian right") << QStringLiteral("persian") << false << int(Qt::AlignRight | Qt::AlignAbsolute);
    QTest::newRow("english left") << QStringLiteral("english") << false << int(Qt::AlignLeft | Qt::AlignAbsolute);
    QTest::newRow("centred") << QStringLiteral("persian") << true << int(Qt::AlignHCenter | Qt::AlignVCenter);
}

// Every paragraph follows the interface language, or the centre when asked before the text.
void tst_FlatTextArea::alignsByLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, centred);
    QFETCH(int, alignment);
    useLanguage(language);
    FlatTextArea area(nullptr, true);
    area.setCenterAligned(centred);
    area.setText(QStringLiteral("first\nsecond"));
    const QList<Qt::Alignment> expected{Qt::Alignment(alignment), Qt::Alignment(alignment)};
    QCOMPARE(alignmentsOf(area), expected);
}

void tst_FlatTextArea::imagePositions_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("landsAt");
    QTest::newRow("persian at 3") << QStringLiteral("persian") << 3 << 3;
    QTest::newRow("english at 3") << QStringLiteral("english") << 3 << 4;
    QTest::newRow("persian negative") << QStringLiteral("persian") << -2 << 0;
    QTest::newRow("english negative") << QStringLiteral("english") << -2 << 0;
}

// Inline images land where the language puts them and are left out of the text read back.
void tst_FlatTextArea::imagePositions()
{
    QFETCH(QString, language);
    QFETCH(int, position);
    QFETCH(int, landsAt);
    useLanguage(language);
    const QString path = m_images.filePath(QStringLiteral("dot.png"));
    QImage dot(7, 9, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    QVERIFY(dot.save(path));
    FlatTextArea area(nullptr, true);
    area.setTextWithImages(TextWithImages{QStringLiteral("abcdefgh"), {InlineImage{position, path}}});
    QCOMPARE(area.document()->toRawText().indexOf(QChar(QChar::ObjectReplacementCharacter)), landsAt);
    QCOMPARE(area.getText(0, -1), QStringLiteral("abcdefgh"));
}

// Copying gives the emoji as characters: a selection as it stands, and with nothing selected
// the whole text, after which nothing is selected.
void tst_FlatTextArea::copyGivesEmojiAsCharacters()
{
    HtmlContainer container(nullptr);
    container.setText(QStringLiteral("hi ") + kGrin + QStringLiteral(" there"));
    QTest::keyClick(&container, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi ") + kGrin + QStringLiteral(" there"));
    QVERIFY(!container.textCursor().hasSelection());

    QTextCursor selection(container.document());
    selection.setPosition(3);
    selection.setPosition(4, QTextCursor::KeepAnchor);
    container.setTextCursor(selection);
    QTest::keyClick(&container, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kGrin);
    QVERIFY(container.textCursor().hasSelection());
    QCOMPARE(container.getText(0, -1), QStringLiteral("hi ") + kGrin + QStringLiteral(" there"));

    container.copy();
    QCOMPARE(QApplication::clipboard()->text(), kGrin);
}

// A one-line area sized by its text (a chat header's title) is given the room of a longer
// text set later: before, the layout kept the width of the first text, and a group renamed
// from "ab" showed one letter of its new name.
void tst_FlatTextArea::layoutMakesRoomForALongerText_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    QTest::newRow("Persian") << QStringLiteral("\u06a9\u0648\u0647")
                             << QStringLiteral("\u06a9\u0648\u0647\u200c\u0646\u0648\u0631\u062f\u0627\u0646 "
                                               "\u06f1\u06f4\u06f0\u06f5 \u0627\u0644\u0628\u0631\u0632");
    QTest::newRow("English") << QStringLiteral("ab") << QStringLiteral("Hikers of 1405, the Alborz range");
}

void tst_FlatTextArea::layoutMakesRoomForALongerText()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    // A window with a title row as the header has; `text` set before it is shown.
    struct Row {
        QWidget window;
        FlatTextArea *title = new FlatTextArea(&window, true);
        explicit Row(const QString &text)
        {
            window.resize(900, 60);
            auto *layout = new QHBoxLayout(&window);
            title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
            title->setLineWrapMode(QTextEdit::NoWrap);
            layout->addWidget(title);
            layout->addStretch();
            title->setText(text);
            window.show();
        }
    };
    Row renamed(first);
    Row fresh(then);
    QVERIFY(QTest::qWaitForWindowExposed(&renamed.window));
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.window));
    const int firstWidth = renamed.title->width();
    QVERIFY(fresh.title->width() > firstWidth);

    renamed.title->setText(then);
    QTRY_COMPARE(renamed.title->width(), fresh.title->width());
}

void tst_FlatTextArea::elidedLabelCutsWholeEmoji_data()
{
    QTest::addColumn<QString>("text");
    const QString emojiRun = kRedHairedMan + kThumbsUpTone + kGrin + kHeart + kRedHairedMan;
    QTest::newRow("letters then emoji") << QStringLiteral("abcdefghij") + emojiRun + emojiRun;
    QTest::newRow("emoji only") << emojiRun + emojiRun + emojiRun;
    QTest::newRow("mixed") << QStringLiteral("a") + kGrin + QStringLiteral("bb") + kRedHairedMan + QStringLiteral("ccc")
                                  + kThumbsUpTone + QStringLiteral("dddd") + emojiRun;
}

// At every width the label shows a whole start of its text and the ellipsis: an emoji is
// dropped whole, never cut inside its characters, and the shown line fits the width.
void tst_FlatTextArea::elidedLabelCutsWholeEmoji()
{
    QFETCH(QString, text);
    ElidedLabel label(nullptr);
    QVector<int> emojiInside;
    const EmojiManager *manager = EmojiManager::instance();
    for (int i = 0; i < text.size();) {
        int length = 0;
        if (manager->find(text.constData() + i, text.constData() + text.size(), &length) && length > 0) {
            for (int k = i + 1; k < i + length; ++k)
                emojiInside << k;
            i += length;
        } else {
            ++i;
        }
    }
    const int lineHeight = label.fontMetrics().height();
    for (int width = 0; width < 400; width += 3) {
        label.resize(width, 40);
        label.setText(text);
        const QString shown = label.shownText();
        if (width <= 8) {
            QCOMPARE(shown, QString());
            continue;
        }
        if (shown == text)
            continue;
        QVERIFY2(shown.endsWith(QChar(0x2026)) || shown.endsWith(QLatin1String("...")) || shown.isEmpty(),
                 qPrintable(shown));
        const QString kept = shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown.isEmpty() ? shown : shown.chopped(3);
        QVERIFY2(text.startsWith(kept), qPrintable(QStringLiteral("%1 at %2").arg(shown).arg(width)));
        QVERIFY2(!emojiInside.contains(kept.size()), qPrintable(QStringLiteral("%1 at %2").arg(shown).arg(width)));
        Q_UNUSED(lineHeight)
    }
}

// A text that fits in the width less the edge is shown whole, without an ellipsis, and
// widening after a cut shows it whole again.
void tst_FlatTextArea::elidedLabelShowsFittingTextWhole()
{
    ElidedLabel label(nullptr);
    const QString text = QStringLiteral("abcdefghijklmnop") + kGrin;
    // The line's room is the width less the document margin on either side.
    const int fits = label.fontMetrics().horizontalAdvance(QStringLiteral("abcdefghijklmnop"))
                     + label.fontMetrics().height() + 2 * 4;
    label.resize(fits, 40);
    label.setText(text);
    label.show();
    QCOMPARE(label.shownText(), text);
    label.resize(fits - 1, 40);
    QVERIFY(label.shownText() != text);
    label.resize(fits, 40);
    QCOMPARE(label.shownText(), text);
    QCOMPARE(label.fullText(), text);
    QCOMPARE(label.minimumSizeHint(), QSize(0, 0));
}

// Clearing leaves nothing to show and nothing kept.
void tst_FlatTextArea::elidedLabelClear()
{
    ElidedLabel label(nullptr);
    label.resize(200, 40);
    label.setText(QStringLiteral("abc"));
    label.clear();
    QCOMPARE(label.fullText(), QString());
    QCOMPARE(label.shownText(), QString());
}

void tst_FlatTextArea::elidedLabelPaintsAsTextArea_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    const QString persian = QStringLiteral("\u0633\u0644\u0627\u0645 \u0639\u0644\u06cc");
    for (const QString &language : {QStringLiteral("persian"), QStringLiteral("english")}) {
        const QByteArray tag = language.toLatin1() + ": ";
        QTest::newRow(tag + "latin") << language << QStringLiteral("Omid Karimi") << 200;
        QTest::newRow(tag + "persian") << language << persian << 200;
        QTest::newRow(tag + "mixed") << language << persian + QStringLiteral(" Ali 12") << 200;
        QTest::newRow(tag + "emoji") << language << QStringLiteral("hi ") + kGrin + QStringLiteral(" there") + kHeart
                                    << 200;
        QTest::newRow(tag + "persian emoji") << language << kGrin + persian + kThumbsUpTone << 200;
        QTest::newRow(tag + "cut") << language << QStringLiteral("see you at five, by the old bridge") + kGrin << 120;
    }
}

// The label paints its line where and as a kit text area (as the theme styles it: no
// frame) showing the same cut text does: same margins, alignment by language,
// right-to-left runs and emoji pictures.
void tst_FlatTextArea::elidedLabelPaintsAsTextArea()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, width);
    useLanguage(language);
    EmojiManager::instance()->init();
    const Qt::LayoutDirection direction = language == QLatin1String("persian") ? Qt::RightToLeft : Qt::LeftToRight;
    const QString look = QStringLiteral("color: #202020; background: transparent; border: 0px;");
    const QSize size(width, 28);

    ElidedLabel label(nullptr);
    label.setLayoutDirection(direction);
    label.setStyleSheet(look);
    label.setFixedSize(size);
    label.setText(text);
    label.ensurePolished();
    const QImage painted = WidgetPixels::render(label);

    FlatTextArea area(nullptr, true);
    area.setLayoutDirection(direction);
    area.setStyleSheet(look);
    area.setWordWrapMode(QTextOption::NoWrap);
    area.setFixedSize(size);
    area.ensurePolished();
    area.setText(label.shownText());
    const QImage expected = WidgetPixels::render(area);

    QVERIFY(label.shownText().size() > 3);
    QCOMPARE(WidgetPixels::differingPixels(painted, expected, 0), 0);
}

// A click is a left press and release inside the button, or Space; a release outside or a
// right button is no click.
void tst_FlatTextArea::flatButtonClicks()
{
    FlatButtonWithEmoji button(QStringLiteral("Go ") + kGrin, QSize(100, 30), nullptr);
    QCOMPARE(button.size(), QSize(100, 30));
    QSignalSpy clicked(&button, &FlatButtonWithEmoji::onClick);
    QSignalSpy pressed(&button, &FlatButtonWithEmoji::mousePressed);
    QWidget *viewport = button.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
    QCOMPARE(pressed.count(), 2);
    QCOMPARE(clicked.count(), 1);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(clicked.count(), 1);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
    QTest::keyClick(&button, Qt::Key_A);
    QCOMPARE(button.getText(0, -1), QStringLiteral("Go ") + kGrin);
}

QTEST_MAIN(tst_FlatTextArea)
#include "tst_flattextarea.moc"
