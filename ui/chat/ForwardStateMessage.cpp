/*
 * Dims what lies beneath and swallows mouse presses, releases and keys until the user leaves the
 * state. Escape and a left release both end in leave(), which tells the listeners and then hides
 * the cover.
 */
#include "chat/ForwardStateMessage.h"

#include "kit/Fonts.h"
#include "kit/UiScale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char kLabelStyle[] = "ChoseChatRecipient";
constexpr int kTextSize = 21;
// Unscaled, as the label has always been.
constexpr int kLabelSideMargin = 10;
constexpr int kLabelTopMargin = 2;
constexpr qreal kCoverOpacity = 0.6;

} // namespace

ForwardStateMessage::ForwardStateMessage(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_label->setObjectName(QLatin1String(kLabelStyle));
    m_label->setFont(Fonts::getFont(scale(kTextSize), false));
    m_label->setContentsMargins(kLabelSideMargin, kLabelTopMargin, kLabelSideMargin, kLabelTopMargin);
    m_label->setText(tr("_ChoseChatRecipient"));
    // The label gets its size once, here; resizeEvent only moves it.
    m_label->adjustSize();
}

void ForwardStateMessage::resizeEvent(QResizeEvent *event)
{
    // In a cover 800 wide, a label 200 wide starts at 400 - 100 = 300.
    m_label->move(width() / 2 - m_label->width() / 2, height() / 2 - m_label->height() / 2);
    QWidget::resizeEvent(event);
}

void ForwardStateMessage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 0.6 leaves 40 percent of what is beneath: a colour channel of 200 shows as 80.
    painter.setOpacity(kCoverOpacity);
    painter.fillRect(rect(), QColor(0, 0, 0, 255));
}

void ForwardStateMessage::mousePressEvent(QMouseEvent *event)
{
    // The chat under the cover takes no clicks.
    event->accept();
}

void ForwardStateMessage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // The release position is not tested, so a press dragged off the cover leaves the state too.
    if (event->button() == Qt::LeftButton)
        leave();
}

void ForwardStateMessage::keyPressEvent(QKeyEvent *event)
{
    // Nothing typed while the recipient is chosen reaches the chat under the cover.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        leave();
}

void ForwardStateMessage::leave()
{
    // Directly connected listeners run while the cover is still shown.
    emit exitForwardState();
    hide();
}
