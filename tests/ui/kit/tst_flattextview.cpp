#include "kit/FlatTextArea.h"
#include "kit/FlatTextView.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "text/DomainValidator.h"
#include "text/EmojiManager.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QtTest>

namespace {

const QString kGrin = QString::fromUcs4(U"\U0001F600");
const QString kHeart = QString::fromUcs4(U"\u2764\uFE0F");
constexpr int kLinks = 25;
constexpr int kWrapWidth = 300;

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

// Each fragment of a document as "text|image name|href|alignment", in document order.
QStringList fragmentsOf(const QTextDocument *document)
{
    QStringList parts;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            parts << QStringLiteral("%1|%2|%3|%4")
                         .arg(it.fragment().text(), format.isImageFormat() ? format.toImageFormat().name() : QString(),
                              format.anchorHref())
                         .arg(int(block.blockFormat().alignment()));
        }
    }
    return parts;
}

// The point of the widget at a document position, on its line's middle.
QPoint pointAt(const FlatTextView &view, int position)
{
    const QTextBlock block = view.document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QPointF origin = view.document()->documentLayout()->blockBoundingRect(block).topLeft();
    return QPoint(int(origin.x() + line.cursorToX(position - block.position()) + 1),
                  int(origin.y() + line.y() + line.height() / 2));
}

// A move with the left button held (QTest's moves hold no button).
void dragTo(QWidget &widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// A viewer sized as a bubble sizes it: its document's whole size at the wrap width.
void sizeAsBubble(FlatTextView &view)
{
    view.setLineWrapColumnOrWidth(kWrapWidth);
    const QSizeF size = view.document()->size();
    view.setFixedSize(qRound(size.width()), qRound(size.height()));
}

} // namespace

class tst_FlatTextView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void sameDocumentAsTheArea_data();
    void sameDocumentAsTheArea();
    void paintsAsTheBrowser_data();
    void paintsAsTheBrowser();
    void clickOnLinkOnlyTellsTheHost();
    void dragSelectsAndCopiesEmojiAsCharacters();
    void emojiStandsInTheLineOfTheLetters();
    void withoutInteractionPressesGoToTheParent();
    void themeChangeKeepsLinks();
    void documentGivenUpComesBackTheSame();
    void longTextsFold_data();
    void longTextsFold();
    void foldLinkShowsTheWholeText();
    void foldLinkReadsInItsOwnOrder_data();
    void foldLinkReadsInItsOwnOrder();

private:
    QFont m_font;
};

void tst_FlatTextView::initTestCase()
{
    EmojiManager::instance()->initTable();
    DomainValidator::instance()->init();
    m_font = QApplication::font();
    m_font.setPixelSize(14);
}

void tst_FlatTextView::init()
{
    useLanguage(QStringLiteral("persian"));
}

void tst_FlatTextView::sameDocumentAsTheArea_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("persian, emoji and link") << "persian"
                                             << QStringLiteral("سلام ") + kGrin + QStringLiteral(" https://example.com");
    QTest::newRow("english, mention, mail, heart") << "english"
                                                   << QStringLiteral("hi @sara, a.b@example.com ") + kHeart;
    QTest::newRow("markup stays text") << "english" << QStringLiteral("<b>x</b> &amp; www.example.org");
    QTest::newRow("paragraphs") << "persian" << QStringLiteral("one\n") + kGrin + kGrin + QStringLiteral("\nسه");
}

// The viewer holds the very document the text area makes of a text: the same emoji
// pictures, links, alignment and read-back.
void tst_FlatTextView::sameDocumentAsTheArea()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    useLanguage(language);
    FlatTextArea area(nullptr, true);
    area.setParseFlags(kLinks);
    area.setText(text);
    FlatTextView view(nullptr);
    view.setParseFlags(kLinks);
    view.setText(text);
    QCOMPARE(fragmentsOf(view.document()), fragmentsOf(area.document()));
    QCOMPARE(view.getText(0, -1), area.getText(0, -1));
    QCOMPARE(view.getText(2, 6), area.getText(2, 6));
}

void tst_FlatTextView::paintsAsTheBrowser_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("nameLine");
    QTest::addColumn<QString>("text");
    const QString persian = QStringLiteral("این پیام فارسی است با یک English phrase در وسط ") + kGrin
                            + QStringLiteral(" و www.example.org و باز هم متن بیشتر برای شکستن خط");
    QTest::newRow("persian wrapping body") << "persian" << false << persian;
    QTest::newRow("english short body") << "english" << false << QStringLiteral("ok ") + kHeart;
    QTest::newRow("persian name line") << "persian" << true << QStringLiteral("سارا ") + kGrin;
    QTest::newRow("english name line") << "english" << true << QStringLiteral("Sara (demo)");
}

// Painted by the viewer, a text looks as the text browser it replaces painted it: the same
// pixels for the same document, width and colour, left to right and right to left; a line
// shorter than its text (a bubble's name line) shows the same part of it.
void tst_FlatTextView::paintsAsTheBrowser()
{
    QFETCH(QString, language);
    QFETCH(bool, nameLine);
    QFETCH(QString, text);
    useLanguage(language);
    const Qt::LayoutDirection direction = language == QLatin1String("english") ? Qt::LeftToRight : Qt::RightToLeft;
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, QColor(20, 90, 160));

    FlatTextArea browser(nullptr, true);
    browser.setFrameStyle(QFrame::NoFrame);
    browser.setFont(m_font);
    browser.document()->setDefaultFont(m_font);
    browser.setPalette(palette);
    browser.setLayoutDirection(direction);
    FlatTextView view(nullptr);
    view.setFont(m_font);
    view.setPalette(palette);
    view.setLayoutDirection(direction);
    if (nameLine) {
        for (QWidget *widget : {static_cast<QWidget *>(&browser), static_cast<QWidget *>(&view)})
            widget->setFixedHeight(m_font.pixelSize());
        browser.setTextInteractionFlags(Qt::NoTextInteraction);
        browser.setLineWrapMode(QTextEdit::NoWrap);
        browser.setText(text);
        browser.document()->setTextWidth(browser.document()->idealWidth());
        browser.setFixedWidth(browser.sizeHint().width());
        view.setTextInteractionFlags(Qt::NoTextInteraction);
        view.setLineWrapMode(QTextEdit::NoWrap);
        view.setText(text);
        view.document()->setTextWidth(view.document()->idealWidth());
        view.setFixedWidth(view.sizeHint().width());
        QCOMPARE(view.width(), browser.width());
    } else {
        browser.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        browser.setLineWrapMode(QTextEdit::FixedPixelWidth);
        browser.setLineWrapColumnOrWidth(kWrapWidth);
        browser.setParseFlags(kLinks);
        browser.setText(text);
        view.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        view.setParseFlags(kLinks);
        view.setText(text);
        sizeAsBubble(view);
        browser.setFixedSize(view.size());
    }
    // Shown: a text browser scrolls to its caret when first shown.
    browser.show();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QImage fromBrowser(view.size(), QImage::Format_ARGB32_Premultiplied);
    fromBrowser.fill(Qt::white);
    browser.render(&fromBrowser, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage fromView(view.size(), QImage::Format_ARGB32_Premultiplied);
    fromView.fill(Qt::white);
    view.render(&fromView, QPoint(), QRegion(), QWidget::DrawChildren);
    QVERIFY(view.height() > 0);
    QCOMPARE(fromView, fromBrowser);
}

// A click on a link tells the host and opens nothing; a drag that starts on the link selects
// text instead, and a press beside any link starts no click.
void tst_FlatTextView::clickOnLinkOnlyTellsTheHost()
{
    useLanguage(QStringLiteral("english"));
    FlatTextView view(nullptr);
    view.setParseFlags(kLinks);
    view.setText(QStringLiteral("see example.com now"));
    sizeAsBubble(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &FlatTextView::anchorClicked);
    const QPoint onLink = pointAt(view, 7);
    QCOMPARE(view.anchorAt(onLink), QStringLiteral("http://example.com"));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, onLink);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toUrl(), QUrl(QStringLiteral("http://example.com")));

    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, onLink);
    dragTo(view, pointAt(view, 17));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, 17));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(view.textCursor().hasSelection());

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, 1));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!view.textCursor().hasSelection());
    QCOMPARE(view.getText(0, -1), QStringLiteral("see example.com now"));
}

// Text chosen with the mouse copies with its emoji as characters; a double click takes a
// word; with nothing chosen the whole text is copied.
void tst_FlatTextView::dragSelectsAndCopiesEmojiAsCharacters()
{
    useLanguage(QStringLiteral("english"));
    FlatTextView view(nullptr);
    view.setText(QStringLiteral("hi ") + kGrin + QStringLiteral(" there"));
    sizeAsBubble(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, 3) - QPoint(1, 0));
    dragTo(view, pointAt(view, 6));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, 6));
    QCOMPARE(view.textCursor().selectionStart(), 3);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kGrin + QStringLiteral(" t"));

    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, 7));
    view.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("there"));

    view.setTextCursor(QTextCursor(view.document()));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hi ") + kGrin + QStringLiteral(" there"));
}

// An emoji among letters fills the line the letters stand in: the line is no taller than a
// line of letters alone, and the picture reaches from the line's top to its bottom, not
// from above it down to the baseline.
void tst_FlatTextView::emojiStandsInTheLineOfTheLetters()
{
    useLanguage(QStringLiteral("english"));
    FlatTextView letters(nullptr);
    letters.setFont(m_font);
    letters.setText(QStringLiteral("see you"));
    FlatTextView withEmoji(nullptr);
    withEmoji.setFont(m_font);
    withEmoji.setText(QStringLiteral("see you ") + kGrin);
    const auto lineOf = [](QTextDocument *document) {
        document->setTextWidth(400);
        document->documentLayout()->documentSize();
        QTextLayout *layout = document->firstBlock().layout();
        return layout->lineCount() == 1 ? layout->lineAt(0) : QTextLine();
    };
    const QTextLine plain = lineOf(letters.document());
    const QTextLine line = lineOf(withEmoji.document());
    QVERIFY(plain.isValid() && line.isValid());
    QCOMPARE(line.height(), plain.height());
    QCOMPARE(line.ascent(), plain.ascent());
    // The picture's format: its own height, placed on the line's bottom.
    QTextCursor cursor(withEmoji.document());
    cursor.setPosition(8);
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const QTextImageFormat image = cursor.charFormat().toImageFormat();
    QVERIFY(image.isValid());
    QCOMPARE(image.verticalAlignment(), QTextCharFormat::AlignBottom);
    QVERIFY(image.height() <= plain.height() + 0.5);
}

// A viewer without interaction takes no press: the widget around it gets it (a control
// notice's bubble, the chat's selection of bubbles).
void tst_FlatTextView::withoutInteractionPressesGoToTheParent()
{
    struct Parent : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent *event) override
        {
            ++presses;
            event->accept();
        }
    } parent;
    auto *view = new FlatTextView(&parent);
    auto *layout = new QVBoxLayout(&parent);
    layout->addWidget(view);
    view->setText(QStringLiteral("a notice"));
    parent.resize(200, 60);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, pointAt(*view, 2));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, pointAt(*view, 2));
    QCOMPARE(parent.presses, 0);
    view->setTextInteractionFlags(Qt::NoTextInteraction);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, pointAt(*view, 2));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, pointAt(*view, 2));
    QCOMPARE(parent.presses, 1);
    QVERIFY(!view->textCursor().hasSelection());
}

// A theme change formats the links again and keeps the text.
void tst_FlatTextView::themeChangeKeepsLinks()
{
    FlatTextView view(nullptr);
    view.setParseFlags(kLinks);
    view.setText(QStringLiteral("a example.com b"));
    emit ThemeHandler::instance()->cssUpdated();
    QCOMPARE(view.getText(0, -1), QStringLiteral("a example.com b"));
    QStringList hrefs;
    for (const QString &part : fragmentsOf(view.document()))
        hrefs << part.section(QLatin1Char('|'), 2, 2);
    QVERIFY(hrefs.contains(QStringLiteral("http://example.com")));
}

// Beyond the documents kept, the least recently used view gives its document up and answers
// its size without it; when next painted or read it builds the same document again, painting
// the same pixels. A view with chosen text keeps its document.
void tst_FlatTextView::documentGivenUpComesBackTheSame()
{
    useLanguage(QStringLiteral("english"));
    const int kept = FlatTextView::keptDocuments();
    FlatTextView::setKeptDocuments(2);
    const auto restore = qScopeGuard([kept] { FlatTextView::setKeptDocuments(kept); });
    const QString text = QStringLiteral("hi ") + kGrin + QStringLiteral(" see example.com, a line long enough to wrap ")
                         + kHeart + QStringLiteral(" twice over at the width of a bubble");
    FlatTextView first(nullptr);
    FlatTextView second(nullptr);
    FlatTextView third(nullptr);
    for (FlatTextView *view : {&first, &second, &third}) {
        view->setFont(m_font);
        view->setParseFlags(kLinks);
        view->setText(text);
        sizeAsBubble(*view);
        view->setDocumentReleasable(true);
    }
    QVERIFY(first.document()->begin().layout()->lineCount() > 1);
    const QStringList fragments = fragmentsOf(first.document());
    const QSize hint = first.sizeHint();
    const QImage before = first.grab().toImage();
    second.document();
    third.document();
    QVERIFY(!first.hasDocument());
    QCOMPARE(first.sizeHint(), hint);
    QVERIFY(!first.isEmpty());

    QCOMPARE(first.grab().toImage(), before);
    QVERIFY(first.hasDocument());
    QCOMPARE(fragmentsOf(first.document()), fragments);
    QCOMPARE(first.getText(0, -1), text);

    QTest::keyClick(&second, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(second.textCursor().hasSelection());
    third.document();
    first.document();
    QVERIFY(second.hasDocument());
    QVERIFY(!third.hasDocument());
}

// A long text is folded: only a head of about the fold's size goes into the document (cut at
// a white space, never inside a surrogate pair), then an ellipsis and the fold's link; a text
// within one and a half times the fold is shown whole. Copying with nothing chosen copies
// the whole text all the same.
void tst_FlatTextView::longTextsFold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("head");     // -1: shown whole
    const QString words = QStringLiteral("word ").repeated(300);
    QTest::newRow("short, whole") << QStringLiteral("hello") << -1;
    QTest::newRow("under half again the fold, whole") << words.left(149) << -1;
    QTest::newRow("long: a head cut at a space") << words << 99;
    QTest::newRow("one long word: cut at the fold") << QString(400, QLatin1Char('x')) << 100;
    QTest::newRow("an emoji across the fold stays whole")
            << QString(99, QLatin1Char('x')) + kGrin + QString(300, QLatin1Char('y')) << 99;
    QTest::newRow("many short lines: cut at the fold's lines") << QStringLiteral("a\n").repeated(40) << 19;
}

void tst_FlatTextView::longTextsFold()
{
    QFETCH(QString, text);
    QFETCH(int, head);
    useLanguage(QStringLiteral("english"));
    FlatTextView view(nullptr);
    view.setFold(100, 10, QStringLiteral("Show more"));
    view.setText(text);
    QCOMPARE(view.isFolded(), head >= 0);
    const QString shown = view.document()->toPlainText();
    if (head < 0) {
        QCOMPARE(view.getText(0, -1), text);
    } else {
        QCOMPARE(view.getText(0, -1), text.left(head) + QStringLiteral("\u2026 \u2068Show more\u2069"));
        QVERIFY(shown.size() < text.size());
        QStringList hrefs;
        for (const QString &fragment : fragmentsOf(view.document()))
            hrefs << fragment.section(QLatin1Char('|'), 2, 2);
        QCOMPARE(hrefs.last(), QStringLiteral("kelvani-fold:"));
    }
    view.copyToClipboard();
    QCOMPARE(QApplication::clipboard()->text(), text);
}

// A click on the fold's link shows the whole text, tells the host (which sizes the view
// anew) and reports no link; a theme change keeps the link, and a document given up and
// made again keeps the fold.
void tst_FlatTextView::foldLinkShowsTheWholeText()
{
    useLanguage(QStringLiteral("english"));
    const int kept = FlatTextView::keptDocuments();
    FlatTextView::setKeptDocuments(1);
    const auto restore = qScopeGuard([kept] { FlatTextView::setKeptDocuments(kept); });
    const QString text = QStringLiteral("see example.com ") + QStringLiteral("word ").repeated(100);
    FlatTextView view(nullptr);
    view.setFont(m_font);
    view.setParseFlags(kLinks);
    view.setFold(100, 10, QStringLiteral("Show more"));
    view.setText(text);
    view.setDocumentReleasable(true);
    sizeAsBubble(view);
    const QStringList folded = fragmentsOf(view.document());
    FlatTextView other(nullptr);
    other.setDocumentReleasable(true);
    QVERIFY(!view.hasDocument());
    QCOMPARE(fragmentsOf(view.document()), folded);
    ThemeHandler::instance()->cssUpdated();
    QCOMPARE(fragmentsOf(view.document()), folded);

    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &FlatTextView::anchorClicked);
    QSignalSpy unfolded(&view, &FlatTextView::unfolded);
    const int end = view.document()->characterCount() - 2;
    QCOMPARE(view.anchorAt(pointAt(view, end - 2)), QStringLiteral("kelvani-fold:"));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, pointAt(view, end - 2));
    QCOMPARE(unfolded.size(), 1);
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!view.isFolded());
    QCOMPARE(view.getText(0, -1), text);
    QVERIFY(view.sizeHint().height() > 2 * view.height());
}

void tst_FlatTextView::foldLinkReadsInItsOwnOrder_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("leftToRight");
    const QString persianLabel = QString::fromUtf8("نمایش بیشتر");
    QTest::newRow("right-to-left override") << "english" << "\u202E" << "Show more" << true;
    QTest::newRow("right-to-left embedding") << "english" << "\u202B" << "Show more" << true;
    QTest::newRow("right-to-left isolate") << "english" << "\u2067" << "Show more" << true;
    QTest::newRow("left-to-right override in persian") << "default" << "\u202D" << persianLabel << false;
}

// A sender's text may open an override or an embedding and never close it: it reverses
// the text's own letters, never the bubble's own fold link, which reads in its own order.
void tst_FlatTextView::foldLinkReadsInItsOwnOrder()
{
    QFETCH(QString, language);
    QFETCH(QString, opening);
    QFETCH(QString, label);
    QFETCH(bool, leftToRight);
    useLanguage(language);
    FlatTextView view(nullptr);
    view.setFont(m_font);
    view.setFold(100, 10, label);
    view.setText(opening + QStringLiteral("word ").repeated(100));
    sizeAsBubble(view);
    QVERIFY(view.isFolded());
    QTextDocument *document = view.document();
    const int labelStart = document->toPlainText().lastIndexOf(label);
    QVERIFY(labelStart > 0);
    const auto xAt = [document](int position) {
        const QTextBlock block = document->findBlock(position);
        const int inBlock = position - block.position();
        return block.layout()->lineForTextPosition(inBlock).cursorToX(inBlock);
    };
    const qreal first = xAt(labelStart);
    const qreal last = xAt(labelStart + label.size() - 1);
    QVERIFY2(leftToRight ? first < last : first > last, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
}

QTEST_MAIN(tst_FlatTextView)
#include "tst_flattextview.moc"
