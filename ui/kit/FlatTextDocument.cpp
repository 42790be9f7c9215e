/*
 * Edits and reads a QTextDocument in place: emoji become inline pictures and are read back as
 * characters, links get their formats, and paragraphs their alignment. The picture's name carries
 * the emoji: insertEmoji writes it and emojiOf looks it up again. A picture takes one position
 * however many characters it replaced, so convertEmoji has to move its own range and the waiting
 * ones after each replacement. Link and digit formatting work on the document's plain text, whose
 * offsets are also cursor positions.
 */
#include "kit/FlatTextDocument.h"

#include "kit/FlatTextArea.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "kit/ThemeHandler.h"
#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"
#include "text/TextEntityParser.h"

#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QVector>

#include <cmath>

namespace {

const char kLinkColor[] = "link_color";
const QString kHttpPrefix = QStringLiteral("http://");
const QString kMailtoPrefix = QStringLiteral("mailto:");
const QChar kObject(QChar::ObjectReplacementCharacter);

// Every language other than Persian counts as English here.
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

QTextImageFormat imageFormat(const QString &name, const QSize &size,
                             QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignBaseline)
{
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    format.setVerticalAlignment(alignment);
    return format;
}

// The emoji an image fragment stands for, null for any other fragment.
const EmojiEntry *emojiOf(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (!format.isImageFormat())
        return nullptr;
    // Pictures from insertImages carry their path as the name, so without the emoji prefix they
    // give null and text() leaves them out.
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
        // Each picture character writes the emoji once, so a fragment holding two equal pictures
        // reads back as two emoji.
        case QChar::ObjectReplacementCharacter:
            if (emoji)
                out.append(emoji->textWithPostfix());
            break;
        default:
            out.append(c);
        }
    }
}

// Moves the ranges still waiting after `length` characters at p became one picture.
void shiftPendingRanges(QList<QPair<int, int>> &ranges, int p, int length)
{
    for (QPair<int, int> &range : ranges) {
        int &s = range.first;
        int &l = range.second;
        if (s >= p + length) {
            // The range lies wholly after the emoji and keeps its length: with p = 10 and length =
            // 2, (20, 5) becomes (19, 5).
            s = s - length + 1;
        } else if (s >= p) {
            // A range that starts at the emoji goes on behind the picture: with p = 10 and length
            // = 2, (10, 5) becomes (11, 3). The length can fall to zero or below, which
            // convertEmoji takes as nothing to do.
            l -= length;
            s = p + 1;
        } else if (s + l > p + 1) {
            l = l + p - qMin(p + length, s + l);
        }
    }
}

} // namespace

FlatTextDocument::FlatTextDocument(QTextDocument *document)
    : m_document(document)
{
}

QSize FlatTextDocument::widgetSize(QTextDocument *document, const QMargins &margins)
{
    // This changes the document as well as measuring it: content wider than the present layout
    // widens the text width, and the size read next is that of the new layout. The width is not
    // narrowed here.
    if (document->idealWidth() > document->size().width())
        document->setTextWidth(document->idealWidth());
    const QSizeF size = document->size();
    return QSize(int(std::lround(size.width())) + margins.left() + margins.right() + 2,
                 int(std::lround(size.height())) + margins.top() + margins.bottom());
}

Qt::Alignment FlatTextDocument::alignment(bool centered)
{
    // Without AlignAbsolute, Qt swaps left and right in right-to-left text, and the side chosen by
    // language would flip.
    return centered      ? Qt::AlignHCenter | Qt::AlignVCenter
           : isEnglish() ? Qt::AlignLeft | Qt::AlignAbsolute
                         : Qt::AlignRight | Qt::AlignAbsolute;
}

QString FlatTextDocument::text(int from, int to) const
{
    // Positions count the document's characters, where an emoji picture is one, so the result can
    // be longer than to - from.
    if (to >= 0 && to <= from)
        return QString();
    from = qMax(from, 0);
    const QTextDocument *doc = m_document;
    const bool whole = from == 0 && to < 0;
    QTextBlock block = whole ? doc->begin() : doc->findBlock(from);
    QTextBlock last = to < 0 ? doc->lastBlock() : doc->findBlock(to);
    // An end past the document finds no block; the last one is used, so the walk still has a place
    // to stop.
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
                // Fragments that straddle an end of the range are trimmed to it: for a fragment at
                // 10 of length 8 and the range 12 to 15, cutFrom is 2, cutTo is 5, and three
                // characters remain.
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
    // Each block adds a line feed, and the one after the last block is taken off again. For the
    // paragraphs "ab" and "cd", text(0, 2) gives "ab"; text(0, 3) ends at the start of the second
    // block, which adds just its line feed, so the result keeps the break after "ab".
    out.chop(1);
    return out;
}

void FlatTextDocument::alignParagraphs(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    QTextCursor cursor(m_document);
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        // Merging sets the alignment alone and keeps the block's other properties.
        cursor.mergeBlockFormat(format);
    }
}

void FlatTextDocument::insertImages(const QList<InlineImage> &images)
{
    const bool english = isEnglish();
    // The pictures go in one by one and each takes a position, so a later image's position is read
    // in a document that already holds the earlier ones.
    for (const InlineImage &image : images) {
        int position = qMax(image.position, 0);
        // A nonzero position moves on by one unless the interface is Persian: 5 becomes 6 in
        // English and stays 5 in Persian.
        if (english && position != 0)
            ++position;
        const QImage picture(image.path);
        m_document->addResource(QTextDocument::ImageResource, QUrl(image.path), picture);
        QTextCursor cursor(m_document);
        // characterCount includes the closing paragraph break, so the last place a cursor can
        // stand is one less: 3 for "abc", whose count is 4.
        cursor.setPosition(qMin(position, m_document->characterCount() - 1));
        cursor.insertImage(imageFormat(image.path, picture.size()));
    }
}

void FlatTextDocument::insertWithEmoji(const QString &text, int emojiSide)
{
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    // Passed with every run, so text that follows a picture does not take over the picture's
    // format.
    const QTextCharFormat plain;
    EmojiManager::instance()->forEachRun(
            text, [&](const QString &run) { cursor.insertText(run, plain); },
            [&](const EmojiEntry *emoji) { insertEmoji(emoji, cursor, emojiSide); });
}

void FlatTextDocument::insertEmoji(const EmojiEntry *emoji, QTextCursor &cursor, int emojiSide)
{
    const int lineHeight = QFontMetrics(m_document->defaultFont()).height();
    // One undo step: undoing it gives the emoji's characters back whole.
    cursor.beginEditBlock();
    // convertEmoji comes with the emoji's characters selected, and the picture replaces them;
    // insertWithEmoji has no selection, so nothing is removed.
    cursor.removeSelectedText();
    if (emojiSide > 0) {
        // Square and on the baseline, as the letters beside it stand.
        const QPixmap *pixmap = EmojiManager::instance()->drawScaled(emoji, emojiSide);
        // The same name as the line-high picture: a document shows its emoji at one size.
        const QString url = EmojiManager::toUrl(emoji);
        if (pixmap)
            m_document->addResource(QTextDocument::ImageResource, QUrl(url), *pixmap);
        cursor.insertImage(imageFormat(url, pixmap ? pixmap->size() : QSize(0, 0), QTextCharFormat::AlignBaseline));
        cursor.endEditBlock();
        return;
    }
    const QPixmap *pixmap = EmojiManager::instance()->draw(emoji, lineHeight);
    const QString url = EmojiManager::toUrl(emoji);
    // With no pixmap an image of zero size still goes in under the emoji's name, so text() can
    // give the character back.
    const QSize size = pixmap ? pixmap->size() : QSize(0, 0);
    if (pixmap)
        m_document->addResource(QTextDocument::ImageResource, QUrl(url), *pixmap);
    // As tall as the line and standing on its bottom, the emoji fills the line the letters
    // stand in; on the baseline it stood a descent above them and pushed the line apart.
    cursor.insertImage(imageFormat(url, size, QTextCharFormat::AlignBottom));
    cursor.endEditBlock();
}

// The first emoji in the fragments of start..start+length, scanned from each fragment's
// first character: its position and length, or a null entry.
const EmojiEntry *FlatTextDocument::findEmoji(int start, int length, int *position, int *emojiLength) const
{
    const EmojiManager *manager = EmojiManager::instance();
    const QTextDocument *doc = m_document;
    const int end = start + length;
    QTextBlock last = doc->findBlock(end);
    if (!last.isValid())
        last = doc->lastBlock();
    for (QTextBlock block = doc->findBlock(start); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentStart = fragment.position();
            // A fragment that merely overlaps the range is scanned whole, so the emoji found may
            // begin before start or lie past the end.
            if (!fragment.isValid() || fragmentStart >= end || fragmentStart + fragment.length() <= start)
                continue;
            const QString text = fragment.text();
            const QChar *begin = text.constData();
            // The search stops at the fragment's end, so an emoji whose characters carry different
            // formats is not recognised.
            const QChar *textEnd = begin + text.size();
            for (const QChar *c = begin; c < textEnd;) {
                const EmojiEntry *emoji = manager->find(c, textEnd, emojiLength);
                if (emoji && *emojiLength > 0) {
                    *position = fragmentStart + int(c - begin);
                    return emoji;
                }
                // Steps over a surrogate pair as a whole, so no search begins in the middle of a
                // character.
                c += (c->isHighSurrogate() && c + 1 < textEnd && (c + 1)->isLowSurrogate()) ? 2 : 1;
            }
        }
        if (block == last)
            break;
    }
    return nullptr;
}

// Replaces one emoji at a time and searches afresh after each, because the edit changes the
// document's fragments and positions. `pending` may be null when no other ranges wait.
void FlatTextDocument::convertEmoji(int start, int length, QList<QPair<int, int>> *pending)
{
    while (length > 0) {
        int p = 0;
        int emojiLength = 0;
        const EmojiEntry *emoji = findEmoji(start, length, &p, &emojiLength);
        if (!emoji)
            return;
        QTextCursor cursor(m_document);
        cursor.setPosition(p);
        cursor.setPosition(p + emojiLength, QTextCursor::KeepAnchor);
        insertEmoji(emoji, cursor);
        if (pending)
            shiftPendingRanges(*pending, p, emojiLength);
        const int oldEnd = start + length;
        start = p + 1;
        // The end of the range moves back by what the emoji lost. For start 0, length 10 and a
        // two-character emoji at 4, the search goes on at 5 with length 4. An emoji found past the
        // range's end makes the length negative, which ends the loop.
        length = oldEnd - (p + emojiLength);
    }
}

void FlatTextDocument::clearLinkFormats()
{
    // Collected first: changing a format merges and splits the fragments being walked.
    struct LinkRun {
        int start;
        int length;
        QTextCharFormat format;
    };
    QVector<LinkRun> links;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isAnchor())
                links.append({fragment.position(), fragment.length(), fragment.charFormat()});
        }
    }
    QTextCursor cursor(m_document);
    for (const LinkRun &link : links) {
        QTextCharFormat format = link.format;
        format.clearProperty(QTextFormat::IsAnchor);
        format.clearProperty(QTextFormat::AnchorHref);
        format.clearProperty(QTextFormat::TextUnderlineStyle);
        format.clearProperty(QTextFormat::FontUnderline);
        // useLatinDigits puts these families on linked pieces, so they have to go together with
        // the link.
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearForeground();
        cursor.setPosition(link.start);
        cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        // Set rather than merged: a merge adds or overwrites properties but cannot remove the ones
        // cleared above.
        cursor.setCharFormat(format);
    }
}

void FlatTextDocument::formatLinks(int flags)
{
    // Formats go through a cursor of their own: a widget's caret and selection stay put,
    // and links that an edit has broken lose their format before the new ones are made.
    QTextCursor block(m_document);
    // Clearing and formatting become a single undo step, and the document reports one change
    // instead of one for each link.
    block.beginEditBlock();
    clearLinkFormats();
    // Here a picture is one character, so the parser's offsets can be used as cursor positions.
    // The result of text() would not do, since it spells each emoji out and shifts what follows.
    const QString text = m_document->toPlainText();
    const EntityParseResult result = parseTextEntities(text, unsigned(flags));
    const QColor color = ThemeHandler::instance()->getColor(QString::fromLatin1(kLinkColor));
    useLatinDigits(result.entities);
    QTextCursor cursor(m_document);
    for (const TextEntity &entity : result.entities) {
        const QString linkText = text.mid(entity.offset(), entity.length());
        QTextCharFormat format;
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setForeground(QBrush(color));
        format.setAnchor(true);
        format.setAnchorHref(hrefOf(entity.type(), linkText));
        cursor.setPosition(entity.offset());
        cursor.setPosition(entity.offset() + entity.length(), QTextCursor::KeepAnchor);
        // Merged, because useLatinDigits has just set the font families on the same pieces and
        // setting the format whole would drop them.
        cursor.mergeCharFormat(format);
    }
    block.endEditBlock();
}

// Changes the font families of the pieces found and adds no anchor, colour or underline, unlike
// formatLinks.
void FlatTextDocument::keepIdDigits()
{
    useLatinDigits(parseTextEntities(m_document->toPlainText(), EntityFlagMentions).entities);
}

QTextCharFormat FlatTextDocument::latinDigitFormat(bool bold)
{
    QTextCharFormat latin;
    latin.setFontFamilies(Fonts::engNumFamilies(bold));
    return latin;
}

QVector<QPair<int, int>> FlatTextDocument::idPieces(const QString &text)
{
    return idPieces(parseTextEntities(text, EntityFlagMentions).entities);
}

// Hashtags are left out and so keep the document's own font; every other kind in the list is
// taken, links and emails included when formatLinks passes them.
QVector<QPair<int, int>> FlatTextDocument::idPieces(const QVector<TextEntity> &entities)
{
    QVector<QPair<int, int>> pieces;
    for (const TextEntity &entity : entities) {
        if (entity.type() != TextEntityType::Hashtag)
            pieces.append({entity.offset(), entity.length()});
    }
    return pieces;
}

void FlatTextDocument::useLatinDigits(const QVector<TextEntity> &entities)
{
    // The weight follows the document's default font, not the format at each piece. The families
    // are applied to the whole piece, its letters as well as its digits.
    const QTextCharFormat latin = latinDigitFormat(m_document->defaultFont().bold());
    QTextCursor cursor(m_document);
    for (const QPair<int, int> &piece : idPieces(entities)) {
        cursor.setPosition(piece.first);
        cursor.setPosition(piece.first + piece.second, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(latin);
    }
}
