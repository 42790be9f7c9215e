/*
 * Draws one emoji into a label and reports its text when clicked. setEmoji takes both text and
 * picture from the entry and sizes the cell to the picture, so a cell can be reused for another
 * emoji. Hovering only swaps style sheets.
 */
#include "composer/EmojiButton.h"

#include "text/EmojiEntry.h"
#include "text/EmojiManager.h"

#include <QMouseEvent>

namespace {

const QString kNormalStyle = QStringLiteral("QLabel{border-radius: 2px; background-color: transparent;}");
const QString kHoverStyle = QStringLiteral("QLabel{border-radius: 2px; background-color: rgba(128,128,128,40%);}");

} // namespace

EmojiButton::EmojiButton(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

EmojiButton::EmojiButton(const EmojiEntry *entry, QWidget *parent)
    : EmojiButton(parent)
{
    setEmoji(entry);
}

int EmojiButton::side()
{
    // Agrees with the size setEmoji fixes when the picture is as wide and high as the large size,
    // so grids can plan with it before a cell exists.
    return EmojiManager::instance()->getLargeSize() + kPadding;
}

void EmojiButton::setEmoji(const EmojiEntry *entry)
{
    // A null entry leaves the cell as it was, empty or with its earlier emoji.
    if (!entry)
        return;
    const QString text = entry->textWithPostfix();
    if (text == m_emojiStr)
        return;
    m_emojiStr = text;
    const QPixmap *picture = EmojiManager::instance()->draw(entry, EmojiManager::instance()->getLargeSize());
    if (!picture)
        return;
    setPixmap(*picture);
    setFixedSize(picture->width() + kPadding, picture->height() + kPadding);
}

// The normal look is the grid's transparent ground; a cell carries a style sheet of its own
// only once hovered, which keeps building the 1,800 cells of the panel cheap.
void EmojiButton::enterEvent(QEvent *event)
{
    setStyleSheet(kHoverStyle);
    QLabel::enterEvent(event);
}

void EmojiButton::leaveEvent(QEvent *event)
{
    setStyleSheet(kNormalStyle);
    QLabel::leaveEvent(event);
}

void EmojiButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(m_emojiStr);
    // Runs for every button, after any slots connected directly to clicked.
    QLabel::mouseReleaseEvent(event);
}
