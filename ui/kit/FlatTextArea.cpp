#include "kit/FlatTextArea.h"

#include "appearance/LanguageManager.h"
#include "appearance/ThemeHandler.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"
#include "text/TextEntityParser.h"

#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QVector>

#include <cmath>

const QString FlatTextArea::kEmojiUrlPrefix = QStringLiteral("emoji://e.");

namespace {

const char kLinkColor[] = "link_color";
const QString kHttpPrefix = QStringLiteral("http://");
const QString kMailtoPrefix = QStringLiteral("mailto:");
// How far back a change is rescanned, so an emoji completed by the new characters is found.
constexpr int kReachBack = 3;
const QChar kObject(QChar::ObjectReplacementCharacter);

bool isEnglish()
{
    return LanguageManager::instance()->language() != LanguageManager::Persian;
}

// A link that names its scheme keeps it, in whatever case it is written.
bool hasScheme(const QString &link)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(link).hasMatch();
}

QString hrefOf(TextEntityType type, const QString &linkText)
{
    switch (type) {
    case TextEntityType::Email:
        return kMailtoPrefix + linkText;
    case TextEntityType::Link:
        return hasScheme(linkText) ? linkText : kHttpPrefix + linkText;
    default:
        return linkText;
    }
}

QTextImageFormat imageFormat(const QString &name, const QSize &size)
{
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    return format;
}

// The emoji an image fragment stands for, null for any other fragment.
const EmojiEntry *emojiOf(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (!format.isImageFormat())
        return nullptr;
    const QString name = format.toImageFormat().name();
    if (!name.startsWith(FlatTextArea::kEmojiUrlPrefix))
        return nullptr;
    return EmojiManager::instance()->fromUrl(name);
}

void appendReadBack(QString &out, QStringView text, const EmojiEntry *emoji)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case QChar::Nbsp:
            out.append(QLatin1Char(' '));
            break;
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case 0xFDD0:
        case 0xFDD1:
            out.append(QLatin1Char('\n'));
            break;
        case QChar::ObjectReplacementCharacter:
            if (emoji)
                out.append(emoji->textWithPostfix());
            break;
        default:
            out.append(c);
        }
    }
}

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
}

QSize FlatTextArea::sizeHint() const
{
    QTextDocument *doc = document();
    if (doc->idealWidth() > doc->size().width())
        doc->setTextWidth(doc->idealWidth());
    const QSizeF size = doc->size();
    const QMargins margins = contentsMargins();
    return QSize(int(std::lround(size.width())) + margins.left() + margins.right() + 2,
                 int(std::lround(size.height())) + margins.top() + margins.bottom());
}

void FlatTextArea::setText(const QString &text)
{
    const Qt::Alignment alignment = m_centerAligned ? Qt::AlignHCenter | Qt::AlignVCenter
                                    : isEnglish()   ? Qt::AlignLeft | Qt::AlignAbsolute
                                                    : Qt::AlignRight | Qt::AlignAbsolute;
    // The text, its emoji pictures, its links and its alignment in one edit block: the
    // document is laid out once, and never with the emoji still as characters, whose
    // shaping through a colour font costs more than everything else together.
    QTextCursor whole(document());
    whole.beginEditBlock();
    m_busy = true;
    setPlainContent(text);
    convertEmoji(0, document()->characterCount());
    QTextBlockFormat format;
    format.setAlignment(alignment);
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    textParseLinks();
    whole.endEditBlock();
    m_busy = false;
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
    if (to >= 0 && to <= from)
        return QString();
    from = qMax(from, 0);
    const QTextDocument *doc = document();
    const bool whole = from == 0 && to < 0;
    QTextBlock block = whole ? doc->begin() : doc->findBlock(from);
    QTextBlock last = to < 0 ? doc->lastBlock() : doc->findBlock(to);
    if (!last.isValid())
        last = doc->lastBlock();
    QString out;
    out.reserve(doc->characterCount());
    for (; block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QString text = fragment.text();
            QStringView part(text);
            if (!whole) {
                const int start = fragment.position();
                if (start + fragment.length() <= from || (to >= 0 && start >= to))
                    continue;
                const int cutFrom = qMax(0, from - start);
                const int cutTo = to >= 0 ? qMin(fragment.length(), to - start) : fragment.length();
                part = part.mid(cutFrom, cutTo - cutFrom);
            }
            appendReadBack(out, part, part.contains(kObject) ? emojiOf(fragment) : nullptr);
        }
        out.append(QLatin1Char('\n'));
        if (block == last)
            break;
    }
    out.chop(1);
    return out;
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
    const bool english = isEnglish();
    for (const InlineImage &image : images) {
        int position = qMax(image.position, 0);
        if (english && position != 0)
            ++position;
        const QImage picture(image.path);
        document()->addResource(QTextDocument::ImageResource, QUrl(image.path), picture);
        QTextCursor cursor(document());
        cursor.setPosition(qMin(position, document()->characterCount() - 1));
        cursor.insertImage(imageFormat(image.path, picture.size()));
    }
    m_busy = false;
}

void FlatTextArea::insertEmoji(const EmojiEntry *emoji, QTextCursor &cursor)
{
    const int lineHeight = QFontMetrics(document()->defaultFont()).height();
    // One undo step: undoing it gives the emoji's characters back whole.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QPixmap *pixmap = EmojiManager::instance()->draw(emoji, lineHeight);
    const QString url = EmojiManager::toUrl(emoji);
    const QSize size = pixmap ? pixmap->size() : QSize(0, 0);
    if (pixmap)
        document()->addResource(QTextDocument::ImageResource, QUrl(url), *pixmap);
    cursor.insertImage(imageFormat(url, size));
    cursor.endEditBlock();
}

// The first emoji in the fragments of start..start+length, scanned from each fragment's
// first character: its position and length, or a null entry.
const EmojiEntry *FlatTextArea::findEmoji(int start, int length, int *position, int *emojiLength) const
{
    const EmojiManager *manager = EmojiManager::instance();
    const QTextDocument *doc = document();
    const int end = start + length;
    QTextBlock last = doc->findBlock(end);
    if (!last.isValid())
        last = doc->lastBlock();
    for (QTextBlock block = doc->findBlock(start); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentStart = fragment.position();
            if (!fragment.isValid() || fragmentStart >= end || fragmentStart + fragment.length() <= start)
                continue;
            const QString text = fragment.text();
            const QChar *begin = text.constData();
            const QChar *textEnd = begin + text.size();
            for (const QChar *c = begin; c < textEnd;) {
                const EmojiEntry *emoji = manager->find(c, textEnd, emojiLength);
                if (emoji && *emojiLength > 0) {
                    *position = fragmentStart + int(c - begin);
                    return emoji;
                }
                c += (c->isHighSurrogate() && c + 1 < textEnd && (c + 1)->isLowSurrogate()) ? 2 : 1;
            }
        }
        if (block == last)
            break;
    }
    return nullptr;
}

void FlatTextArea::convertEmoji(int start, int length)
{
    while (length > 0) {
        int p = 0;
        int emojiLength = 0;
        const EmojiEntry *emoji = findEmoji(start, length, &p, &emojiLength);
        if (!emoji)
            return;
        QTextCursor cursor(document());
        cursor.setPosition(p);
        cursor.setPosition(p + emojiLength, QTextCursor::KeepAnchor);
        insertEmoji(emoji, cursor);
        shiftPendingRanges(p, emojiLength);
        const int oldEnd = start + length;
        start = p + 1;
        length = oldEnd - (p + emojiLength);
    }
}

void FlatTextArea::shiftPendingRanges(int p, int length)
{
    for (QPair<int, int> &range : m_pendingRanges) {
        int &s = range.first;
        int &l = range.second;
        if (s >= p + length) {
            s = s - length + 1;
        } else if (s >= p) {
            l -= length;
            s = p + 1;
        } else if (s + l > p + 1) {
            l = l + p - qMin(p + length, s + l);
        }
    }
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
                    convertEmoji(range.first, range.second);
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

void FlatTextArea::clearLinkFormats()
{
    // Collected first: changing a format merges and splits the fragments being walked.
    struct LinkRun {
        int start;
        int length;
        QTextCharFormat format;
    };
    QVector<LinkRun> links;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor())
                links.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    QTextCursor cursor(document());
    for (const LinkRun &link : links) {
        QTextCharFormat format = link.format;
        format.clearProperty(QTextFormat::IsAnchor);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::TextUnderlineStyle);
        format.clearProperty(QTextFormat::FontUnderline);
        format.clearForeground();
        cursor.setPosition(link.start);
        cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void FlatTextArea::textParseLinks()
{
    if (m_parseFlags <= 0)
        return;
    const bool wasBusy = m_busy;
    m_busy = true;
    // Formats go through a cursor of their own: the user's caret and selection stay put,
    // and links that an edit has broken lose their format before the new ones are made.
    QTextCursor block(document());
    block.beginEditBlock();
    clearLinkFormats();
    const QString text = toPlainText();
    const EntityParseResult result = parseTextEntities(text, unsigned(m_parseFlags));
    const QColor color = ThemeHandler::instance()->getColor(QString::fromLatin1(kLinkColor));
    QTextCursor cursor(document());
    for (const TextEntity &entity : result.entities) {
        const QString linkText = text.mid(entity.offset(), entity.length());
        QTextCharFormat format;
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setForeground(QBrush(color));
        format.setAnchor(true);
        format.setAnchorHref(hrefOf(entity.type(), linkText));
        cursor.setPosition(entity.offset());
        cursor.setPosition(entity.offset() + entity.length(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    block.endEditBlock();
    m_busy = wasBusy;
}

QMimeData *FlatTextArea::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(getText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
