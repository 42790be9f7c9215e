#pragma once

#include "kit/TextWithImages.h"

#include <QHash>
#include <QVector>
#include <QWidget>

class QFont;
class QFontMetrics;
class QTextDocument;

// A one-line read-only label that cuts its text at its width with an ellipsis, counting each
// emoji as one picture of the line's height and dropping whole emoji only; cut again on every
// resize. It paints its line itself, as the kit's text areas lay it out (emoji pictures, the
// same margins and alignment by language), without their viewport, scroll bars and editing
// machinery, so lists can hold many. Text is plain text, never markup; the colour is the
// palette's text colour (a style sheet's `color`). Owned by its parent widget; GUI thread.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent);
    ~ElidedLabel() override;

    void setText(const QString &text);
    void setText(const TextWithImages &value);
    void clear();
    QString fullText() const { return m_source.text; }
    // The text the line shows now: the cut text with its ellipsis, emoji as their characters.
    QString shownText() const;

    // Centred instead of aligned by the interface language.
    void setCenterAligned(bool centered);
    // The room kept free around the line, as a text document's margin (4 by default).
    void setDocumentMargin(int margin);
    // Emoji as squares of this many pixels on the baseline, no taller than the letters
    // beside them, instead of pictures as tall as the line (0, the default, as the kit's
    // text areas show them).
    void setEmojiSide(int side);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The plain text cut to `width` pixels of `font` with an ellipsis at its end, by the same
    // rule as the label's: each emoji counts as one picture of the line's height, and only
    // whole emoji are dropped. The text itself when it fits; empty when nothing fits.
    static QString elidedText(const QString &text, const QFont &font, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct EmojiSpan {
        int start;
        int length;
        int width;
    };
    // What a cut works on: the text with its emoji and the pictures inserted after it.
    struct Source {
        QString text;
        QVector<EmojiSpan> emojiSpans;
        QList<InlineImage> images;
        QHash<int, int> imageWidths;

        const EmojiSpan *spanAt(int position) const;
        int imageWidthAt(int position) const;
        int totalImageWidth(const QList<InlineImage> &images) const;
    };

    // Where the line is laid out: the contents, mirrored as a scroll area places its view.
    QRect lineRect() const;
    int room() const;
    // The cut for the present room, made when first needed after a change or a resize.
    const TextWithImages &shown() const;
    // The shown line laid out, made when first painted after a change.
    QTextDocument *document() const;
    void changed();
    static int lineScroll(QTextDocument *doc, int height);
    void measureImageWidths();
    static QVector<EmojiSpan> findEmojiSpans(const QString &text, int emojiWidth);
    // How wide an emoji stands on the line: its square's side, or the line's height.
    int emojiWidth() const { return m_emojiSide > 0 ? m_emojiSide : fontMetrics().height(); }
    static TextWithImages cut(const Source &source, const QFont &elideFont, const QFontMetrics &metrics,
                              int available);
    static int measure(const Source &source, const QFontMetrics &metrics, const QString &text, int ellipsisLength);
    static QList<InlineImage> imagesBefore(const QList<InlineImage> &images, int limit);

    Source m_source;
    int m_documentMargin;
    int m_emojiSide = 0;
    bool m_centerAligned = false;
    mutable TextWithImages m_shown;
    mutable bool m_cutValid = false;
    mutable int m_cutRoom = 0;
    mutable QTextDocument *m_document = nullptr;
    mutable bool m_documentValid = false;
};
