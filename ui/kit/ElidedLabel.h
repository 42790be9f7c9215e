#pragma once

#include "kit/FlatTextArea.h"

#include <QHash>
#include <QVector>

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
    QString fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct EmojiSpan {
        int start;
        int length;
        int width;
    };

    void findEmojiSpans();
    void measureImageWidths();
    void showCut(int width);
    TextWithImages cut(int width) const;
    const EmojiSpan *spanAt(int position) const;
    int measure(const QString &text, int ellipsisLength) const;
    int imageWidthAt(int position) const;
    int totalImageWidth(const QList<InlineImage> &images) const;
    static QList<InlineImage> imagesBefore(const QList<InlineImage> &images, int limit);

    QVector<EmojiSpan> m_emojiSpans;
    QHash<int, int> m_imageWidths;
    QString m_fullText;
    QList<InlineImage> m_images;
};
