#include "chat/CustomKeyboardButton.h"

#include "kit/ElidedLabel.h"
#include "kit/Fonts.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialRippleOverlay.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QTextDocument>

namespace {

const char kObjectName[] = "CustomKeyboardButton";
constexpr int kTextSize = 21;
constexpr int kSideMargin = 10;

} // namespace

CustomKeyboardButton::CustomKeyboardButton(const CustomKey &key, QWidget *parent)
    : FlatButtonWithEmoji(parent)
    , m_rippleOverlay(nullptr)
{
    setCenterAligned(true);
    setFixedHeight(scale(kKeyHeight));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setContentsMargins(scale(kSideMargin), 0, scale(kSideMargin), 0);
    setObjectName(QLatin1String(kObjectName));
    const QFont font = Fonts::getFont(scale(kTextSize), false);
    setFont(font);
    document()->setDefaultFont(font);
    setKey(key);
    m_rippleOverlay = new QtMaterialRippleOverlay(this);
}

void CustomKeyboardButton::setKey(const CustomKey &key)
{
    m_key = key;
    m_fullText = key.isStartBotKey() ? tr("_start") : key.text();
    setText(m_fullText);
}

void CustomKeyboardButton::mousePressEvent(QMouseEvent *event)
{
    m_rippleOverlay->addRowRipple(event->localPos().toPoint());
}

void CustomKeyboardButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Both far edges count as inside; a press dragged off the key sends nothing.
    const QPoint point = event->localPos().toPoint();
    if (event->button() == Qt::LeftButton && point.x() >= 0 && point.x() <= width() && point.y() >= 0
        && point.y() <= height())
        emit onClick(m_key);
}

void CustomKeyboardButton::resizeEvent(QResizeEvent *event)
{
    if (!m_key.isStartBotKey())
        showLabel(event->size().width());
    FlatButtonWithEmoji::resizeEvent(event);
}

// The bot's label cut to the room the key leaves for text: its margins and the document's own
// margins off, so that the cut text stays on one line.
void CustomKeyboardButton::showLabel(int width)
{
    const QMargins margins = contentsMargins();
    const int room = width - margins.left() - margins.right() - 2 * frameWidth()
                     - 2 * int(document()->documentMargin());
    const QString shown = ElidedLabel::elidedText(m_fullText, document()->defaultFont(), room);
    if (shown != getText(0, -1))
        setText(shown);
}
