#pragma once

#include "kit/FlatTextArea.h"

#include <QHash>
#include <QVector>

class QFont;
class QFontMetrics;

// A one-line read-only label that cuts its text at its width with an ellipsis, counting each
// emoji as one picture of the line's height and dropping whole emoji only; cut again on every
// resize. Owned by its parent widget; GUI thread.
class ElidedLabel : public FlatTextArea
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent);

    void setText(const QString &text);
    void setText(const TextWithImages &value);
    void clear();
    QString fullText() const { return m_source.text; }

    QSize minimumSizeHint() const override;

    // The plain text cut to `width` pixels of `font` with an ellipsis at its end, by the same
    // rule as the label's: each emoji counts as one picture of the line's height, and only
    // whole emoji are dropped. The text itself when it fits; empty when nothing fits.
    static QString elidedText(const QString &text, const QFont &font, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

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

    void measureImageWidths();
    void showCut(int width);
    static QVector<EmojiSpan> findEmojiSpans(const QString &text, int lineHeight);
    static TextWithImages cut(const Source &source, const QFont &elideFont, const QFontMetrics &metrics,
                              int available);
    static int measure(const Source &source, const QFontMetrics &metrics, const QString &text, int ellipsisLength);
    static QList<InlineImage> imagesBefore(const QList<InlineImage> &images, int limit);

    Source m_source;
};
