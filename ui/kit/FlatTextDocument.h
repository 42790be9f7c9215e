#pragma once

#include "kit/InlineImage.h"

#include <QList>
#include <QMargins>
#include <QPair>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QVector>
#include <Qt>

class EmojiEntry;
class QTextCursor;
class QTextDocument;
class TextEntity;

// The flat text rules on a text document, shared by the editable text area and the painted
// viewer: emoji characters become inline pictures and read back as characters, links get
// their format on request, paragraphs are aligned by the interface language. Works on a
// document it does not own; GUI thread.
class FlatTextDocument
{
public:
    explicit FlatTextDocument(QTextDocument *document);

    // A widget's size for the whole document within `margins`, and two pixels of room; a
    // document wider than its text width is first given its ideal width.
    static QSize widgetSize(QTextDocument *document, const QMargins &margins);
    // Centred, or by the interface language.
    static Qt::Alignment alignment(bool centered);

    // The text of positions from..to (to excluded; to < 0 the end) with emoji pictures read
    // back as their characters, no-break spaces as spaces and paragraph breaks as line feeds.
    QString text(int from, int to) const;
    // Turns the emoji in start..start+length into pictures; ranges waiting in `pending` move
    // with the text they stand for.
    void convertEmoji(int start, int length, QList<QPair<int, int>> *pending = nullptr);
    void alignParagraphs(Qt::Alignment alignment);
    // Drops the link formats, then formats the links, mentions and hashtags of `flags` anew.
    void formatLinks(int flags);
    // Draws the links, e-mail addresses and mentions with Latin digits, unformatted: for
    // a line that shows a text without its links (a list row, a name).
    void keepIdDigits();
    // The pieces (start, length) of a text whose digits stay as written: its mentions, links
    // and e-mail addresses, not its hashtags; and the format that draws them so.
    static QVector<QPair<int, int>> idPieces(const QString &text);
    static QTextCharFormat latinDigitFormat(bool bold);
    void insertImages(const QList<InlineImage> &images);
    // Appends plain text in one pass, each emoji as its picture: cheaper than inserting the
    // text and converting it for a document built whole. The pictures are as tall as the
    // line, or emojiSide px square standing on the baseline when that is given.
    void insertWithEmoji(const QString &text, int emojiSide = 0);

private:
    void insertEmoji(const EmojiEntry *emoji, QTextCursor &cursor, int emojiSide = 0);
    const EmojiEntry *findEmoji(int start, int length, int *position, int *emojiLength) const;
    void clearLinkFormats();
    // An id, a link or an address keeps its digits as written: one typed back with the
    // Persian digits a Persian text shows would name nothing.
    void useLatinDigits(const QVector<TextEntity> &entities);
    static QVector<QPair<int, int>> idPieces(const QVector<TextEntity> &entities);

    QTextDocument *m_document;
};
