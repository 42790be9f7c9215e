#pragma once

#include <QSyntaxHighlighter>

class QTextDocument;

// Draws the mentions, links and e-mail addresses of an editable text with Latin digits while
// it is typed, as the bubble that shows it later does. It colours the layout only: the text,
// its formats and its undo steps stay the typist's. Owned by the document it marks; GUI thread.
class IdDigitsHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit IdDigitsHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};
