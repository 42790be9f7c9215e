#pragma once

#include <QFont>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QUrl>
#include <QWidget>

class QTextDocument;

// The read-only flat text of a message: paints its document itself instead of carrying a
// text browser's scroll area, bars and text control, and keeps what a reader does with a
// message's text: mouse selection (word on a double click), copy with emoji as characters
// (also to the X11 selection), links reported to the host (anchorClicked; never followed),
// emoji as inline pictures, paragraphs aligned by language, and bidirectional lines. It
// never scrolls: the host sizes it to its document. A view that allows it gives its
// document up while other views are the ones painted and read (a chat holds thousands of
// message texts and shows a dozen), and builds it again from its text when next needed.
// Owned by its parent widget; GUI thread.
class FlatTextView : public QWidget
{
    Q_OBJECT
public:
    explicit FlatTextView(QWidget *parent);
    ~FlatTextView() override;

    // Built again first when it was given up.
    QTextDocument *document() const;
    // Without building a document given up.
    bool isEmpty() const;
    // Lets the view give its document up once it is among the least recently used of the
    // views that allow it (documents filled through setText, wrapping at a fixed width;
    // never while text is selected or a press is under way). Whoever allows it changes the
    // document only through the view, so the one built again is the same.
    void setDocumentReleasable(bool releasable);
    bool hasDocument() const { return m_document != nullptr; }
    // How many releasable views keep their documents at most; the least recently used give
    // theirs up beyond it.
    static void setKeptDocuments(int count);
    static int keptDocuments();
    // Plain text, never markup: emoji pictures, links of parseFlags, aligned by language.
    // A text past the fold shows its head only.
    void setText(const QString &text);
    // Folds long texts from the next setText on: a text of more than one and a half times
    // `characters` or `lines` shows (and lays out) a head of about that size, an ellipsis
    // and `label` as a link; a click on the link, or unfold(), shows the whole text. 0
    // characters: never folded.
    void setFold(int characters, int lines, const QString &label);
    bool isFolded() const { return m_folded; }
    void unfold();
    // Markup the host made itself (every outside word escaped), shown as it stands.
    void setHtml(const QString &html);
    QString toPlainText() const;
    QString toHtml() const;
    // As FlatTextArea::getText: emoji read back as their characters.
    QString getText(int from, int to) const;

    // Entity kinds for parseTextEntities; 0 or less keeps links plain. Takes effect at the
    // next text or theme change.
    void setParseFlags(int flags);
    int parseFlags() const { return m_parseFlags; }

    // Wrapping as a text edit words it: FixedPixelWidth at lineWrapColumnOrWidth, or NoWrap,
    // where aligned paragraphs align within the widget's width (WidgetWidth and
    // FixedColumnWidth are taken as FixedPixelWidth).
    void setLineWrapMode(QTextEdit::LineWrapMode mode);
    QTextEdit::LineWrapMode lineWrapMode() const { return m_wrapMode; }
    void setLineWrapColumnOrWidth(int width);
    int lineWrapColumnOrWidth() const { return m_wrapWidth; }
    void setWordWrapMode(QTextOption::WrapMode mode);

    // Qt::TextBrowserInteraction by default; NoTextInteraction lets every press through.
    void setTextInteractionFlags(Qt::TextInteractionFlags flags);
    Qt::TextInteractionFlags textInteractionFlags() const { return m_interaction; }
    QTextCursor textCursor() const { return m_cursor; }
    void setTextCursor(const QTextCursor &cursor);
    // Copies the selection, or the whole text when nothing is selected, with emoji as
    // characters; the selection stays as it was.
    void copyToClipboard();
    // The href of the link at a point of the widget, empty when none.
    QString anchorAt(const QPoint &pos) const;

    QSize sizeHint() const override;

signals:
    void anchorClicked(const QUrl &link);
    // The whole text shows now, and the view asks for its new size.
    void unfolded();

public slots:
    // Formats the links again (the theme's link colour changed).
    void textParseLinks();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // An empty document, and one filled again from the text last set after it was given up.
    void makeDocument() const;
    void rebuildDocument() const;
    // The text set, or its head and the fold's link while folded.
    void fillPlainText() const;
    // Where a folded text's head ends in the text set; -1 when it is shown whole.
    int headLength(const QString &text) const;
    // The link of the fold, after the head and its ellipsis, in the link colour.
    void formatFoldLink() const;
    // The document positions of the text set (the fold's ellipsis and link excluded).
    int textEnd() const;
    void keepShapedText() const;
    void releaseDocument();
    // Marks the view as the most recently used, giving up the oldest documents beyond the limit.
    void touch() const;
    void unlink() const;
    bool canRelease() const;
    // Where the document's top lies above the widget's: a widget shorter than its document
    // shows the first line down to its bottom, as a text edit scrolled to its caret does.
    int topCut() const;
    int positionAt(const QPoint &pos) const;
    void applyWrap();
    void setSelection(const QTextCursor &cursor);
    void putSelectionOnX11();
    void updateMouseCursor(const QPoint &pos);

    mutable QTextDocument *m_document = nullptr;
    mutable QTextCursor m_cursor;
    // What the document was filled from, to fill it again.
    QString m_source;
    bool m_sourceIsHtml = false;
    bool m_releasable = false;
    // The layout width, font, options and size hint of a document given up, restored or
    // answered without it.
    qreal m_keptTextWidth = 0;
    QFont m_keptFont;
    QTextOption m_keptOption;
    QSize m_keptSizeHint;
    // The releasable views that hold a document, most recently used first.
    mutable FlatTextView *m_newer = nullptr;
    mutable FlatTextView *m_older = nullptr;
    mutable bool m_linked = false;
    QTextEdit::LineWrapMode m_wrapMode = QTextEdit::FixedPixelWidth;
    int m_wrapWidth = 0;
    QTextOption::WrapMode m_wordWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    int m_parseFlags = 0;
    int m_foldCharacters = 0;
    int m_foldLines = 0;
    QString m_foldLabel;
    bool m_folded = false;
    Qt::TextInteractionFlags m_interaction = Qt::TextBrowserInteraction;
    QString m_pressedAnchor;
    bool m_selecting = false;
};
