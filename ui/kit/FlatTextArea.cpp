#include "kit/FlatTextArea.h"

#include "kit/FlatTextDocument.h"
#include "kit/ThemeHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>


const QString FlatTextArea::kEmojiUrlPrefix = QStringLiteral("emoji://e.");

namespace {

// How far back a change is rescanned, so an emoji completed by the new characters is found.
constexpr int kReachBack = 3;

} // namespace

FlatTextArea::FlatTextArea(QWidget *parent, bool readOnly)
    : QTextBrowser(parent)
{
    connect(document(), &QTextDocument::contentsChange, this, &FlatTextArea::onDocumentContentsChange);
    connect(document(), &QTextDocument::contentsChanged, this, &FlatTextArea::onDocumentContentsChanged,
            Qt::UniqueConnection);
    if (!readOnly)
        setProperty("readOnly", false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Peers' links must never be opened by a click inside the area, nor replace its text.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(ThemeHandler::instance(), &ThemeHandler::cssUpdated, this, &FlatTextArea::textParseLinks);
    setFocusPolicy(Qt::NoFocus);
    // Tab moves to the next field, as in every other field: nobody types a tab into a chat.
    setTabChangesFocus(true);
}

QSize FlatTextArea::sizeHint() const
{
    return FlatTextDocument::widgetSize(document(), contentsMargins());
}

void FlatTextArea::setText(const QString &text)
{
    // The text, its emoji pictures, its links and its alignment in one edit block: the
    // document is laid out once, and never with the emoji still as characters, whose
    // shaping through a colour font costs more than everything else together.
    QTextCursor whole(document());
    whole.beginEditBlock();
    m_busy = true;
    setPlainContent(text);
    FlatTextDocument flat(document());
    flat.convertEmoji(0, document()->characterCount(), &m_pendingRanges);
    flat.alignParagraphs(FlatTextDocument::alignment(m_centerAligned));
    textParseLinks();
    whole.endEditBlock();
    m_busy = false;
    // The size asked for follows the text: a layout that placed the old one (a header's
    // title before a rename) makes room for the new.
    updateGeometry();
    const QString readBack = getText(0, -1);
    if (readBack != m_lastText) {
        m_lastText = readBack;
        emit changed(readBack);
    }
}

void FlatTextArea::setPlainContent(const QString &text)
{
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(text);
}

void FlatTextArea::followTextHeight()
{
    setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // The layout answers every change of the text's size, a new width's included.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &FlatTextArea::fitHeightToText, Qt::UniqueConnection);
    fitHeightToText();
}

void FlatTextArea::fitHeightToText()
{
    const QMargins margins = contentsMargins();
    setFixedHeight(int(std::ceil(document()->size().height())) + margins.top() + margins.bottom());
}

void FlatTextArea::setCenterAligned(bool centered)
{
    m_centerAligned = centered;
}

void FlatTextArea::setParseFlags(int flags)
{
    m_parseFlags = flags;
}

QString FlatTextArea::getText(int from, int to) const
{
    return FlatTextDocument(document()).text(from, to);
}

void FlatTextArea::setTextWithImages(const TextWithImages &value)
{
    setText(value.text);
    insertImages(value.images);
}

void FlatTextArea::setPlainTextWithImages(const TextWithImages &value)
{
    setPlainContent(value.text);
    insertImages(value.images);
}

void FlatTextArea::insertImages(const QList<InlineImage> &images)
{
    m_busy = true;
    FlatTextDocument(document()).insertImages(images);
    m_busy = false;
}

void FlatTextArea::onDocumentContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (position == 0) {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        const int end = cursor.position();
        if (end < charsAdded && charsAdded - end <= charsRemoved)
            charsAdded = end;
    }
    if (m_busy || document()->availableRedoSteps() > 0)
        return;
    int start = position - kReachBack;
    int length = charsAdded + kReachBack;
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (length > 0)
        m_pendingRanges.append(qMakePair(start, length));
}

void FlatTextArea::onDocumentContentsChanged()
{
    if (m_busy)
        return;
    if (!m_pendingRanges.isEmpty()) {
        if (document()->availableRedoSteps() > 0) {
            m_pendingRanges.clear();
        } else {
            m_busy = true;
            // One edit block: the document is laid out once for all the emoji of the pass.
            QTextCursor block(document());
            block.beginEditBlock();
            while (!m_pendingRanges.isEmpty()) {
                const QPair<int, int> range = m_pendingRanges.takeFirst();
                if (range.second > 0)
                    FlatTextDocument(document()).convertEmoji(range.first, range.second, &m_pendingRanges);
            }
            block.endEditBlock();
            m_busy = false;
        }
    }
    const QString text = getText(0, -1);
    if (text != m_lastText) {
        m_lastText = text;
        textParseLinks();
        emit changed(text);
    }
}

void FlatTextArea::textParseLinks()
{
    if (m_parseFlags <= 0)
        return;
    const bool wasBusy = m_busy;
    m_busy = true;
    FlatTextDocument(document()).formatLinks(m_parseFlags);
    m_busy = wasBusy;
}

QMimeData *FlatTextArea::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(getText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
