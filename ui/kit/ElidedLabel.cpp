#include "kit/ElidedLabel.h"

#include "kit/FlatTextDocument.h"
#include "text/EmojiManager.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

const QChar kEllipsis(0x2026);
const QString kThreeDots = QStringLiteral("...");
// A text document's own margin, which the kit's text areas keep around their lines.
constexpr int kDefaultDocumentMargin = 4;
// Added to the width a text needs, as the kit's text areas do, so rounding never wraps it.
constexpr int kHintSlack = 2;

// What the elider really put at the end of a cut text: one character or three full stops.
int ellipsisLengthOf(const QString &candidate)
{
    if (candidate.endsWith(kEllipsis))
        return 1;
    return candidate.endsWith(kThreeDots) ? kThreeDots.size() : 0;
}

} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : QWidget(parent)
    , m_documentMargin(kDefaultDocumentMargin)
{
    setFocusPolicy(Qt::NoFocus);
    // As the kit's text areas, which the label's users lay out.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ElidedLabel::~ElidedLabel() = default;

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    const int textWidth = measure(m_source, metrics, m_source.text, 0) + m_source.totalImageWidth(m_source.images);
    return QSize(textWidth + 2 * m_documentMargin + margins.left() + margins.right() + kHintSlack,
                 metrics.height() + 2 * m_documentMargin + margins.top() + margins.bottom());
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
    m_source.emojiSpans = findEmojiSpans(text, emojiWidth());
    changed();
}

void ElidedLabel::setText(const TextWithImages &value)
{
    m_source.text = value.text;
    if (m_source.images != value.images)
        m_source.images = value.images;
    m_source.emojiSpans = findEmojiSpans(value.text, emojiWidth());
    measureImageWidths();
    changed();
}

void ElidedLabel::clear()
{
    setText(QString());
}

QString ElidedLabel::shownText() const
{
    return shown().text;
}

void ElidedLabel::setCenterAligned(bool centered)
{
    if (m_centerAligned == centered)
        return;
    m_centerAligned = centered;
    m_documentValid = false;
    update();
}

void ElidedLabel::setDocumentMargin(int margin)
{
    if (m_documentMargin == margin)
        return;
    m_documentMargin = margin;
    changed();
}

void ElidedLabel::setEmojiSide(int side)
{
    if (m_emojiSide == side)
        return;
    m_emojiSide = side;
    m_source.emojiSpans = findEmojiSpans(m_source.text, emojiWidth());
    changed();
}

void ElidedLabel::changed()
{
    m_cutValid = false;
    m_documentValid = false;
    updateGeometry();
    update();
}

QRect ElidedLabel::lineRect() const
{
    return QStyle::visualRect(layoutDirection(), rect(), contentsRect());
}

int ElidedLabel::room() const
{
    return lineRect().width() - 2 * m_documentMargin;
}

const TextWithImages &ElidedLabel::shown() const
{
    const int available = room();
    if (m_cutValid && m_cutRoom == available)
        return m_shown;
    m_cutValid = true;
    m_cutRoom = available;
    m_documentValid = false;
    if (available <= 0 || (m_source.text.isEmpty() && m_source.images.isEmpty()))
        m_shown = TextWithImages();
    else
        m_shown = cut(m_source, font(), fontMetrics(), available);
    return m_shown;
}

QTextDocument *ElidedLabel::document() const
{
    if (!m_document) {
        m_document = new QTextDocument(const_cast<ElidedLabel *>(this));
        m_document->setUndoRedoEnabled(false);
    }
    const TextWithImages &line = shown();
    if (m_documentValid)
        return m_document;
    m_documentValid = true;
    QTextDocument *doc = m_document;
    doc->clear();
    doc->setDefaultFont(font());
    doc->setDocumentMargin(m_documentMargin);
    QTextOption option = doc->defaultTextOption();
    // Never wrapped: the cut keeps the line to its room, and a rounding pixel is no reason
    // for a second line.
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    FlatTextDocument flat(doc);
    flat.insertWithEmoji(line.text, m_emojiSide);
    flat.keepIdDigits();
    flat.insertImages(line.images);
    flat.alignParagraphs(FlatTextDocument::alignment(m_centerAligned));
    doc->setTextWidth(lineRect().width());
    return doc;
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A style sheet's background and border, as for any plain widget.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const TextWithImages &line = shown();
    if (line.text.isEmpty() && line.images.isEmpty())
        return;
    const QRect area = lineRect();
    QTextDocument *doc = document();
    const QPoint origin = area.topLeft() - QPoint(0, lineScroll(doc, area.height()));
    painter.setClipRect(area & event->rect());
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(event->rect().translated(-origin));
    doc->documentLayout()->draw(&painter, context);
}

// A label lower than its line and margins shows the line's bottom, its lower margin cut,
// as the kit's text areas scroll to show their caret's whole line.
int ElidedLabel::lineScroll(QTextDocument *doc, int height)
{
    // The line is placed once the whole document is laid out.
    doc->documentLayout()->documentSize();
    const QTextLayout *layout = doc->begin().layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    const QTextLine line = layout->lineAt(0);
    return qMax(0, qRound(layout->position().y() + line.y() + line.height()) - height);
}

void ElidedLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        // Emoji are as wide as the line is high, unless a side of their own is set.
        m_source.emojiSpans = findEmojiSpans(m_source.text, emojiWidth());
        changed();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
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

QVector<ElidedLabel::EmojiSpan> ElidedLabel::findEmojiSpans(const QString &text, int emojiWidth)
{
    QVector<EmojiSpan> spans;
    const EmojiManager *manager = EmojiManager::instance();
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    for (const QChar *c = begin; c < end;) {
        int length = 0;
        if (manager->find(c, end, &length) && length > 0)
            spans.append({int(c - begin), length, emojiWidth});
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
    // The elider counts emoji at their glyphs' width and may keep a text that does not fit
    // with them as pictures: it is cut from its end then.
    if (candidate.size() >= source.text.size())
        candidate = source.text + kEllipsis;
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
