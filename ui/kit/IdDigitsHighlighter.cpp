/*
 * Gives each piece that idPieces finds in a block the Latin digit format, as Qt asks for that
 * block.
 */
#include "kit/IdDigitsHighlighter.h"

#include "kit/FlatTextDocument.h"

#include <QTextDocument>

IdDigitsHighlighter::IdDigitsHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

void IdDigitsHighlighter::highlightBlock(const QString &text)
{
    // A mention lies within one paragraph: each block is read alone.
    const QVector<QPair<int, int>> pieces = FlatTextDocument::idPieces(text);
    if (pieces.isEmpty())
        return;
    // Bold follows the document's default font, so marked pieces match its weight.
    const QTextCharFormat latin = FlatTextDocument::latinDigitFormat(document()->defaultFont().bold());
    for (const QPair<int, int> &piece : pieces)
        setFormat(piece.first, piece.second, latin);
}
