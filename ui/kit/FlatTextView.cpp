#include "kit/FlatTextView.h"

#include "kit/FlatTextDocument.h"
#include "kit/ThemeHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextDocument>


namespace {

// The fold's link: handled by the view, never reported.
const QString kFoldHref = QStringLiteral("kelvani-fold:");
const QString kFoldEllipsis = QStringLiteral("\u2026 ");
// The fold's link stands in an isolate of its own: an override or an embedding the text
// leaves open reverses the text's own letters, never the link's.
const QChar kIsolateStart(0x2068);
const QChar kIsolateEnd(0x2069);

// What follows a folded text's head: the ellipsis and the isolated link.
QString foldTail(const QString &label)
{
    return kFoldEllipsis + kIsolateStart + label + kIsolateEnd;
}
const char kLinkColor[] = "link_color";
// A head is cut at a white space in its last part when there is one.
constexpr int kHeadCutSlackDivisor = 5;

// Enough for the views of a few screens of messages and a page being put in.
constexpr int kDefaultKeptDocuments = 64;
int s_keptDocuments = kDefaultKeptDocuments;
int s_linkedDocuments = 0;
FlatTextView *s_newest = nullptr;
FlatTextView *s_oldest = nullptr;

} // namespace

FlatTextView::FlatTextView(QWidget *parent)
    : QWidget(parent)
{
    makeDocument();
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &FlatTextView::textParseLinks);
    // The base colour under the text, as a text browser's viewport has (style sheets make
    // it transparent).
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    applyWrap();
}

FlatTextView::~FlatTextView()
{
    unlink();
}

QTextDocument *FlatTextView::document() const
{
    if (!m_document)
        rebuildDocument();
    touch();
    return m_document;
}

bool FlatTextView::isEmpty() const
{
    return m_document ? m_document->isEmpty() : m_source.isEmpty();
}

void FlatTextView::makeDocument() const
{
    auto *self = const_cast<FlatTextView *>(this);
    m_document = new QTextDocument(self);
    // A viewer never undoes: no undo stack to keep per message.
    m_document->setUndoRedoEnabled(false);
    m_document->setDefaultFont(font());
    connect(m_document->documentLayout(), &QAbstractTextDocumentLayout::update, self,
            [self](const QRectF &) { self->update(); });
    m_cursor = QTextCursor(m_document);
}

void FlatTextView::rebuildDocument() const
{
    makeDocument();
    // The same text in the same font at the same width gives the same lines as the document
    // given up (a host may have given the document a font of its own).
    m_document->setDefaultFont(m_keptFont);
    m_document->setDefaultTextOption(m_keptOption);
    fillPlainText();
    m_document->setTextWidth(m_keptTextWidth);
}

void FlatTextView::fillPlainText() const
{
    // One edit block: the document is laid out once, with its emoji already pictures. A
    // folded text puts only its head in: the rest is never shaped until it is asked for.
    const int head = m_folded ? headLength(m_source) : -1;
    QTextCursor whole(m_document);
    whole.beginEditBlock();
    m_document->setPlainText(head < 0 ? m_source : m_source.left(head) + foldTail(m_foldLabel));
    FlatTextDocument flat(m_document);
    flat.convertEmoji(0, textEnd());
    flat.alignParagraphs(FlatTextDocument::alignment(false));
    if (m_parseFlags > 0)
        flat.formatLinks(m_parseFlags);
    formatFoldLink();
    keepShapedText();
    whole.endEditBlock();
    m_cursor = QTextCursor(m_document);
}

int FlatTextView::headLength(const QString &text) const
{
    if (m_foldCharacters <= 0)
        return -1;
    int lines = 0;
    int lineLimitAt = -1;
    for (int i = 0; i < text.size() && lineLimitAt < 0; ++i) {
        if (text.at(i) == QLatin1Char('\n') && ++lines == m_foldLines)
            lineLimitAt = i;
    }
    const bool longInCharacters = text.size() > m_foldCharacters * 3 / 2;
    const bool longInLines = m_foldLines > 0 && text.count(QLatin1Char('\n')) >= m_foldLines * 3 / 2;
    if (!longInCharacters && !longInLines)
        return -1;
    int head = m_foldCharacters;
    if (lineLimitAt >= 0)
        head = qMin(head, lineLimitAt);
    // At a white space near the end of the head, never inside a surrogate pair.
    for (int i = head; i > head - head / kHeadCutSlackDivisor && i > 0; --i) {
        if (text.at(i).isSpace())
            return i;
    }
    if (text.at(head - 1).isHighSurrogate())
        --head;
    return head;
}

int FlatTextView::textEnd() const
{
    const int all = m_document->characterCount() - 1;
    return m_folded ? all - foldTail(m_foldLabel).size() : all;
}

void FlatTextView::formatFoldLink() const
{
    if (!m_folded)
        return;
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(kFoldHref);
    format.setForeground(QBrush(ThemeHandler::instance()->getColor(QString::fromLatin1(kLinkColor))));
    QTextCursor cursor(m_document);
    cursor.setPosition(textEnd() + kFoldEllipsis.size());
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

void FlatTextView::keepShapedText() const
{
    // A text is drawn at every repaint (a scroll step repaints every bubble in view): with
    // its shaping kept in its blocks, a repaint does not shape the whole text again. Few
    // documents are kept at a time (the others are given up), and so are their glyphs.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

bool FlatTextView::canRelease() const
{
    return m_document && m_releasable && !m_sourceIsHtml && m_wrapMode != QTextEdit::NoWrap
           && !m_cursor.hasSelection() && !m_selecting && m_pressedAnchor.isEmpty();
}

void FlatTextView::releaseDocument()
{
    // The size the layouts ask for stays known without the document.
    m_keptSizeHint = sizeHint();
    m_keptTextWidth = m_document->textWidth();
    m_keptFont = m_document->defaultFont();
    m_keptOption = m_document->defaultTextOption();
    unlink();
    m_cursor = QTextCursor();
    delete m_document;
    m_document = nullptr;
}

void FlatTextView::touch() const
{
    if (!m_releasable || !m_document)
        return;
    if (m_linked && s_newest == this)
        return;
    unlink();
    m_older = s_newest;
    m_newer = nullptr;
    if (s_newest)
        s_newest->m_newer = const_cast<FlatTextView *>(this);
    s_newest = const_cast<FlatTextView *>(this);
    if (!s_oldest)
        s_oldest = s_newest;
    m_linked = true;
    ++s_linkedDocuments;
    // The oldest views that can give their documents up do so; one being read stays.
    FlatTextView *view = s_oldest;
    while (s_linkedDocuments > s_keptDocuments && view && view != this) {
        FlatTextView *newer = view->m_newer;
        if (view->canRelease())
            view->releaseDocument();
        view = newer;
    }
}

void FlatTextView::unlink() const
{
    if (!m_linked)
        return;
    if (m_newer)
        m_newer->m_older = m_older;
    else
        s_newest = m_older;
    if (m_older)
        m_older->m_newer = m_newer;
    else
        s_oldest = m_newer;
    m_newer = m_older = nullptr;
    m_linked = false;
    --s_linkedDocuments;
}

void FlatTextView::setDocumentReleasable(bool releasable)
{
    m_releasable = releasable;
    if (releasable)
        touch();
    else if (!m_document)
        rebuildDocument();
    else
        unlink();
}

void FlatTextView::setKeptDocuments(int count)
{
    s_keptDocuments = qMax(1, count);
}

int FlatTextView::keptDocuments()
{
    return s_keptDocuments;
}

void FlatTextView::setText(const QString &text)
{
    // A document given up is made again first, so the new text keeps its width.
    document();
    m_source = text;
    m_sourceIsHtml = false;
    m_folded = !m_foldLabel.isEmpty() && headLength(text) >= 0;
    fillPlainText();
    if (m_wrapMode == QTextEdit::NoWrap)
        applyWrap();
    updateGeometry();
    update();
}

void FlatTextView::setFold(int characters, int lines, const QString &label)
{
    m_foldCharacters = qMax(0, characters);
    m_foldLines = qMax(0, lines);
    m_foldLabel = label;
}

void FlatTextView::unfold()
{
    if (!m_folded)
        return;
    QTextDocument *doc = document();
    const qreal width = doc->textWidth();
    m_folded = false;
    fillPlainText();
    doc->setTextWidth(width);
    if (m_wrapMode == QTextEdit::NoWrap)
        applyWrap();
    updateGeometry();
    update();
    emit unfolded();
}

void FlatTextView::setHtml(const QString &html)
{
    QTextDocument *doc = document();
    m_source = html;
    m_sourceIsHtml = true;
    m_folded = false;
    doc->setHtml(html);
    keepShapedText();
    m_cursor = QTextCursor(doc);
    if (m_wrapMode == QTextEdit::NoWrap)
        applyWrap();
    updateGeometry();
    update();
}

QString FlatTextView::toPlainText() const
{
    return document()->toPlainText();
}

QString FlatTextView::toHtml() const
{
    return document()->toHtml();
}

QString FlatTextView::getText(int from, int to) const
{
    return FlatTextDocument(document()).text(from, to);
}

void FlatTextView::setParseFlags(int flags)
{
    m_parseFlags = flags;
}

void FlatTextView::textParseLinks()
{
    // A document given up gets the new colour when it is made again.
    if (!m_document)
        return;
    if (m_parseFlags > 0)
        FlatTextDocument(m_document).formatLinks(m_parseFlags);
    formatFoldLink();
}

void FlatTextView::setLineWrapMode(QTextEdit::LineWrapMode mode)
{
    m_wrapMode = mode;
    applyWrap();
}

void FlatTextView::setLineWrapColumnOrWidth(int width)
{
    m_wrapWidth = width;
    applyWrap();
}

void FlatTextView::setWordWrapMode(QTextOption::WrapMode mode)
{
    m_wordWrap = mode;
    applyWrap();
}

void FlatTextView::applyWrap()
{
    const bool wraps = m_wrapMode != QTextEdit::NoWrap;
    QTextDocument *doc = document();
    QTextOption option = doc->defaultTextOption();
    const QTextOption::WrapMode mode = wraps ? m_wordWrap : QTextOption::NoWrap;
    if (option.wrapMode() != mode) {
        option.setWrapMode(mode);
        doc->setDefaultTextOption(option);
    }
    qreal width = m_wrapWidth;
    if (!wraps) {
        // As a text edit: unwrapped paragraphs with an alignment align within the widget.
        const QVariant aligned = doc->documentLayout()->property("contentHasAlignment");
        width = aligned.userType() == QMetaType::Bool && !aligned.toBool() ? 0 : this->width();
    }
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    updateGeometry();
}

void FlatTextView::setTextInteractionFlags(Qt::TextInteractionFlags flags)
{
    m_interaction = flags;
    setCursor(flags & Qt::TextSelectableByMouse ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (!(flags & Qt::TextSelectableByMouse))
        setSelection(m_document ? QTextCursor(m_document) : QTextCursor());
}

void FlatTextView::setTextCursor(const QTextCursor &cursor)
{
    if (cursor.document() != document())
        return;
    setSelection(cursor);
}

void FlatTextView::setSelection(const QTextCursor &cursor)
{
    const bool repaint = cursor.hasSelection() || m_cursor.hasSelection();
    m_cursor = cursor;
    if (repaint)
        update();
}

void FlatTextView::copyToClipboard()
{
    // The whole text, also the part a fold hides; a selection without the fold's link.
    const bool selected = m_cursor.hasSelection();
    const QString text = selected ? getText(m_cursor.selectionStart(), qMin(m_cursor.selectionEnd(), textEnd()))
                                  : (m_folded ? m_source : getText(0, -1));
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void FlatTextView::putSelectionOnX11()
{
    QClipboard *clipboard = QApplication::clipboard();
    if (m_cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(getText(m_cursor.selectionStart(), qMin(m_cursor.selectionEnd(), textEnd())),
                           QClipboard::Selection);
}

QString FlatTextView::anchorAt(const QPoint &pos) const
{
    return document()->documentLayout()->anchorAt(pos + QPoint(0, topCut()));
}

int FlatTextView::positionAt(const QPoint &pos) const
{
    return qMax(0, document()->documentLayout()->hitTest(pos + QPoint(0, topCut()), Qt::FuzzyHit));
}

int FlatTextView::topCut() const
{
    const QTextBlock first = document()->begin();
    if (!first.isValid() || !first.layout() || first.layout()->lineCount() == 0)
        return 0;
    const QRectF line = first.layout()->lineAt(0).rect().translated(
        document()->documentLayout()->blockBoundingRect(first).topLeft());
    const QRect shown = line.toRect();
    return qMax(0, shown.y() + shown.height() - height());
}

QSize FlatTextView::sizeHint() const
{
    if (!m_document)
        return m_keptSizeHint;
    return FlatTextDocument::widgetSize(m_document, contentsMargins());
}

void FlatTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = event->rect();
    if (m_cursor.hasSelection()) {
        // As a text browser shows it: the highlight of the focused or the inactive widget.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        context.selections.append(selection);
    }
    const int cut = topCut();
    painter.translate(0, -cut);
    context.clip = context.clip.translated(0, cut);
    document()->documentLayout()->draw(&painter, context);
}

void FlatTextView::updateMouseCursor(const QPoint &pos)
{
    if ((m_interaction & Qt::LinksAccessibleByMouse) && !anchorAt(pos).isEmpty())
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(m_interaction & Qt::TextSelectableByMouse ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void FlatTextView::mousePressEvent(QMouseEvent *event)
{
    const bool selectable = m_interaction & Qt::TextSelectableByMouse;
    m_pressedAnchor.clear();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_interaction & Qt::LinksAccessibleByMouse)
        m_pressedAnchor = anchorAt(event->pos());
    if (!selectable) {
        // Only a link keeps the press; anything else belongs to the widgets around.
        event->setAccepted(!m_pressedAnchor.isEmpty());
        return;
    }
    QTextCursor cursor = m_cursor;
    const int position = positionAt(event->pos());
    cursor.setPosition(position, event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                         : QTextCursor::MoveAnchor);
    setSelection(cursor);
    m_selecting = true;
    event->accept();
}

void FlatTextView::mouseMoveEvent(QMouseEvent *event)
{
    updateMouseCursor(event->pos());
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    QTextCursor cursor = m_cursor;
    cursor.setPosition(positionAt(event->pos()), QTextCursor::KeepAnchor);
    setSelection(cursor);
    event->accept();
}

void FlatTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool wasSelecting = m_selecting;
    m_selecting = false;
    if (wasSelecting)
        putSelectionOnX11();
    const QString anchor = m_pressedAnchor;
    m_pressedAnchor.clear();
    // A link opens on a click, not at the end of a drag that selected text.
    if (!anchor.isEmpty() && !m_cursor.hasSelection() && anchorAt(event->pos()) == anchor) {
        event->accept();
        if (anchor == kFoldHref)
            unfold();
        else
            emit anchorClicked(QUrl(anchor));
        return;
    }
    event->setAccepted(wasSelecting);
}

void FlatTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !(m_interaction & Qt::TextSelectableByMouse)) {
        event->ignore();
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(positionAt(event->pos()));
    cursor.select(QTextCursor::WordUnderCursor);
    setSelection(cursor);
    putSelectionOnX11();
    m_selecting = false;
    event->accept();
}

void FlatTextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        event->accept();
        copyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && (m_interaction & Qt::TextSelectableByMouse)) {
        event->accept();
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        setSelection(all);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FlatTextView::focusInEvent(QFocusEvent *event)
{
    // The selection's highlight follows the focus.
    if (m_cursor.hasSelection())
        update();
    QWidget::focusInEvent(event);
}

void FlatTextView::focusOutEvent(QFocusEvent *event)
{
    if (m_cursor.hasSelection())
        update();
    QWidget::focusOutEvent(event);
}

void FlatTextView::changeEvent(QEvent *event)
{
    // The document follows the widget's font, as a text edit's does.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        document()->setDefaultFont(font());
    QWidget::changeEvent(event);
}

void FlatTextView::resizeEvent(QResizeEvent *event)
{
    if (m_wrapMode == QTextEdit::NoWrap)
        applyWrap();
    QWidget::resizeEvent(event);
}
