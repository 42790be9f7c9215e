/*
 * Paints one line of text on a rounded dark rectangle and reports how big that painting is. The
 * text and font are the shared state: tagSize and paintEvent each measure them and add the same
 * extra width and height, so the two must be changed together.
 */
#include "bubbles/TransparentFrame.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kFillColor(0, 0, 0, 150);
constexpr int kPointSize = 8;
constexpr qreal kCornerRadius = 3;
// Text measured 40 by 12 gives a rectangle of 51 by 25: the text starts 4 from the left, which
// leaves 7 free on its right.
constexpr int kTextLeft = 4;
// What the rectangle adds to the text's own size.
constexpr int kExtraWidth = 11;
constexpr int kExtraHeight = 13;

} // namespace

TransparentFrame::TransparentFrame(QWidget *parent)
    : QWidget(parent)
    , m_font(Fonts::getFont(MESSAGE_FONT_SIZE, false))
{
    // The interface's own face, whose Persian cut writes Persian digits; at the tag's size.
    m_font.setPointSize(kPointSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TransparentFrame::setText(const QString &text)
{
    // isHidden reads the tag's own state, so a tag that is merely inside an invisible parent is
    // not shown again.
    if (text.isEmpty())
        hide();
    else if (isHidden())
        show();
    m_text = text;
    update();
}

QSize TransparentFrame::tagSize() const
{
    return QFontMetrics(m_font, this).size(0, m_text)
        + QSize(kExtraWidth, kExtraHeight);
}

void TransparentFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QBrush(kFillColor, Qt::SolidPattern));
    painter.setPen(QPen(kFillColor));
    painter.setFont(m_font);
    const QSize text = painter.fontMetrics().size(0, m_text);
    painter.drawRoundedRect(QRectF(0, 0, text.width() + kExtraWidth, text.height() + kExtraHeight),
                            kCornerRadius, kCornerRadius);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(kTextLeft, 0, text.width() + kExtraWidth - kTextLeft, text.height() + kExtraHeight),
                     m_text, QTextOption());
}
