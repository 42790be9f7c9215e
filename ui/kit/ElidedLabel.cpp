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
    m_source.text = text;
    m_source.images.clear();
    m_source.imageWidths.clear();
    m_source.emojiSpans = findEmojiSpans(text, fontMetrics().height());
    showCut(width());
}

void ElidedLabel::setText(const TextWithImages &value)
{
    m_source.text = value.text;
    if (m_source.images != value.images)
        m_source.images = value.images;
    m_source.emojiSpans = findEmojiSpans(value.text, fontMetrics().height());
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
    if (width <= kEdge) {
        setTextWithImages(TextWithImages());
        return;
    }
    setTextWithImages(cut(m_source, document()->defaultFont(), fontMetrics(), width - kEdge));
}

QString ElidedLabel::elidedText(const QString &text, const QFont &font, int width)
{
    if (width <= 0)
        return QString();
    Source source;
    source.text = text;
    source.emojiSpans = findEmojiSpans(text, QFontMetrics(font).height());
    return cut(source, font, QFontMetrics(font), width).text;
}

QVector<ElidedLabel::EmojiSpan> ElidedLabel::findEmojiSpans(const QString &text, int lineHeight)
{
    QVector<EmojiSpan> spans;
    const EmojiManager *manager = EmojiManager::instance();
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    for (const QChar *c = begin; c < end;) {
        int length = 0;
        if (manager->find(c, end, &length) && length > 0)
            spans.append({int(c - begin), length, lineHeight});
        c += (c->isHighSurrogate() && c + 1 < end && (c + 1)->isLowSurrogate()) ? 2 : 1;
    }
    return spans;
}

void ElidedLabel::measureImageWidths()
{
    m_source.imageWidths.clear();
    for (const InlineImage &image : m_source.images)
        m_source.imageWidths.insert(qMax(image.position, 0), QImage(image.path).width());
}

const ElidedLabel::EmojiSpan *ElidedLabel::Source::spanAt(int position) const
{
    for (const EmojiSpan &span : emojiSpans) {
        if (span.start <= position && position < span.start + span.length)
            return &span;
    }
    return nullptr;
}

int ElidedLabel::Source::imageWidthAt(int position) const
{
    if (position < 0)
        return 0;
    for (const InlineImage &image : images) {
        if (qMax(image.position, 0) == position)
            return imageWidths.value(position);
    }
    return 0;
}

int ElidedLabel::Source::totalImageWidth(const QList<InlineImage> &kept) const
{
    int total = 0;
    for (const InlineImage &image : kept)
        total += imageWidths.value(qMax(image.position, 0));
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
int ElidedLabel::measure(const Source &source, const QFontMetrics &metrics, const QString &text, int ellipsisLength)
{
    int n = text.size();
    if (ellipsisLength > 0 && n > ellipsisLength)
        n -= ellipsisLength;
    int sum = 0;
    int runStart = 0;
    int position = 0;
    while (position < n) {
        const EmojiSpan *span = source.spanAt(position);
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

// The elider of elideFont proposes a cut; measured with metrics, it is shortened until it fits.
TextWithImages ElidedLabel::cut(const Source &source, const QFont &elideFont, const QFontMetrics &metrics,
                                int available)
{
    if (measure(source, metrics, source.text, 0) + source.totalImageWidth(source.images) <= available)
        return TextWithImages{source.text, source.images};
    QString candidate = QFontMetrics(elideFont).elidedText(source.text, Qt::ElideRight, available);
    if (candidate.size() >= source.text.size())
        return TextWithImages{candidate, source.images};
    const int ellipsisLength = ellipsisLengthOf(candidate);
    QList<InlineImage> images = source.images;
    for (;;) {
        if (measure(source, metrics, candidate, ellipsisLength) + source.totalImageWidth(images) <= available)
            return TextWithImages{candidate, images};
        // The last character in front of the ellipsis goes, or the whole emoji it belongs to.
        const int last = candidate.size() - ellipsisLength - 1;
        if (last >= 0 && source.imageWidthAt(last) > 0) {
            const QList<InlineImage> kept = imagesBefore(images, last);
            if (kept.size() < images.size()) {
                images = kept;
                continue;
            }
        }
        if (last < 0)
            return TextWithImages();
        const EmojiSpan *span = source.spanAt(last);
        if (span)
            candidate.remove(span->start, last + 1 - span->start);
        else
            candidate.remove(last, 1);
    }
}
