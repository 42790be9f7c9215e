#include "kit/ElidedLabel.h"

#include "text/EmojiManager.h"

#include <QFontMetrics>
#include <QImage>
#include <QResizeEvent>

namespace {

// The room kept free at the label's right edge.
constexpr int kEdge = 5;
const QChar kEllipsis(0x2026);
const QString kThreeDots = QStringLiteral("...");

// What the elider really put at the end of a cut text: one character or three full stops.
int ellipsisLengthOf(const QString &candidate)
{
    if (candidate.endsWith(kEllipsis))
        return 1;
    return candidate.endsWith(kThreeDots) ? kThreeDots.size() : 0;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : FlatTextArea(parent, true)
{
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, 0);
}

void ElidedLabel::setText(const QString &text)
{
    m_fullText = text;
    m_images.clear();
    m_imageWidths.clear();
    findEmojiSpans();
    showCut(width());
}

void ElidedLabel::setText(const TextWithImages &value)
{
    m_fullText = value.text;
    if (m_images != value.images)
        m_images = value.images;
    findEmojiSpans();
    measureImageWidths();
    showCut(width());
}

void ElidedLabel::clear()
{
    setText(QString());
    QTextEdit::clear();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    showCut(event->size().width());
    FlatTextArea::resizeEvent(event);
}

void ElidedLabel::showCut(int width)
{
    setTextWithImages(cut(width));
}

void ElidedLabel::findEmojiSpans()
{
    m_emojiSpans.clear();
    const int lineHeight = fontMetrics().height();
    const EmojiManager *manager = EmojiManager::instance();
    const QChar *begin = m_fullText.constData();
    const QChar *end = begin + m_fullText.size();
    for (const QChar *c = begin; c < end;) {
        int length = 0;
        if (manager->find(c, end, &length) && length > 0)
            m_emojiSpans.append({int(c - begin), length, lineHeight});
        c += (c->isHighSurrogate() && c + 1 < end && (c + 1)->isLowSurrogate()) ? 2 : 1;
    }
}

void ElidedLabel::measureImageWidths()
{
    m_imageWidths.clear();
    for (const InlineImage &image : m_images)
        m_imageWidths.insert(qMax(image.position, 0), QImage(image.path).width());
}

const ElidedLabel::EmojiSpan *ElidedLabel::spanAt(int position) const
{
    for (const EmojiSpan &span : m_emojiSpans) {
        if (span.start <= position && position < span.start + span.length)
            return &span;
    }
    return nullptr;
}

int ElidedLabel::imageWidthAt(int position) const
{
    if (position < 0)
        return 0;
    for (const InlineImage &image : m_images) {
        if (qMax(image.position, 0) == position)
            return m_imageWidths.value(position);
    }
    return 0;
}

int ElidedLabel::totalImageWidth(const QList<InlineImage> &images) const
{
    int total = 0;
    for (const InlineImage &image : images)
        total += m_imageWidths.value(qMax(image.position, 0));
    return total;
}

QList<InlineImage> ElidedLabel::imagesBefore(const QList<InlineImage> &images, int limit)
{
    QList<InlineImage> kept;
    for (const InlineImage &image : images) {
        if (image.position < limit && (image.position >= 0 || limit > 0))
            kept.append(image);
    }
    return kept;
}

// The width of text with each emoji counted as one line height; the last ellipsisLength
// characters (0 for a whole text) are the ellipsis, measured as they stand.
int ElidedLabel::measure(const QString &text, int ellipsisLength) const
{
    const QFontMetrics metrics = fontMetrics();
    int n = text.size();
    if (ellipsisLength > 0 && n > ellipsisLength)
        n -= ellipsisLength;
    int sum = 0;
    int runStart = 0;
    int position = 0;
    while (position < n) {
        const EmojiSpan *span = spanAt(position);
        if (!span) {
            ++position;
            continue;
        }
        sum += metrics.horizontalAdvance(text.mid(runStart, position - runStart));
        sum += span->width;
        position += span->length;
        runStart = position;
    }
    if (ellipsisLength > 0)
        sum += metrics.horizontalAdvance(text.right(ellipsisLength));
    if (runStart < n)
        sum += metrics.horizontalAdvance(text.mid(runStart, n - runStart));
    return sum;
}

TextWithImages ElidedLabel::cut(int width) const
{
    if (width <= kEdge)
        return TextWithImages();
    const int available = width - kEdge;
    if (measure(m_fullText, 0) + totalImageWidth(m_images) <= available)
        return TextWithImages{m_fullText, m_images};
    QString candidate = QFontMetrics(document()->defaultFont()).elidedText(m_fullText, Qt::ElideRight, available);
    if (candidate.size() >= m_fullText.size())
        return TextWithImages{candidate, m_images};
    const int ellipsisLength = ellipsisLengthOf(candidate);
    QList<InlineImage> images = m_images;
    for (;;) {
        if (measure(candidate, ellipsisLength) + totalImageWidth(images) <= available)
            return TextWithImages{candidate, images};
        // The last character in front of the ellipsis goes, or the whole emoji it belongs to.
        const int last = candidate.size() - ellipsisLength - 1;
        if (last >= 0 && imageWidthAt(last) > 0) {
            const QList<InlineImage> kept = imagesBefore(images, last);
            if (kept.size() < images.size()) {
                images = kept;
                continue;
            }
        }
        if (last < 0)
            return TextWithImages();
        const EmojiSpan *span = spanAt(last);
        if (span)
            candidate.remove(span->start, last + 1 - span->start);
        else
            candidate.remove(last, 1);
    }
}
