#include "chat/MessageBoard.h"

#include "bubbles/ChatMessageWidget.h"
#include "files/UploadManager.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

#include <algorithm>

namespace {

enum Direction { NoDirection = 0, Downward = 1, Upward = 2 };

// Touch input reaches widgets twice, as touch and as mouse events made from it; the board
// selects with the mouse only.
bool isOwnLeftButtonEvent(const QMouseEvent *event, Qt::MouseButton button)
{
    return button == Qt::LeftButton && event->source() != Qt::MouseEventSynthesizedBySystem;
}

} // namespace

MessageBoard::MessageBoard(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setPalette(QPalette(QColor(Qt::transparent)));
    setContentsMargins(0, 0, 0, 0);
}

MessageBoard::~MessageBoard()
{
    // The bubbles go after this object's members, with the board's children.
    for (const QMetaObject::Connection &connection : qAsConst(m_watched))
        disconnect(connection);
}

void MessageBoard::setVisible(bool visible)
{
    QWidget::setVisible(visible);
}

bool MessageBoard::isSelectable(const ChatMessageWidget *bubble)
{
    return bubble && !bubble->isControlMessage() && !bubble->isCallMessage();
}

// Selection queries -----------------------------------------------------------------------

QList<Message> MessageBoard::selectedMessages() const
{
    QList<Message> messages;
    messages.reserve(m_selected.size());
    for (const ChatMessageWidget *bubble : m_selected)
        messages << bubble->getMessage();
    return messages;
}

QList<Message> MessageBoard::sortedSelectedMessages() const
{
    struct Entry
    {
        Message message;
        int top;
    };
    QList<Entry> entries;
    entries.reserve(m_selected.size());
    QSet<QString> ids;
    for (const ChatMessageWidget *bubble : m_selected) {
        Message message = bubble->getMessage();
        if (ids.contains(message.messageId()))
            continue;
        ids.insert(message.messageId());
        entries.append({message, topOnBoard(bubble)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const qint64 aTime = a.message.sendTimeInGmt();
        const qint64 bTime = b.message.sendTimeInGmt();
        return aTime != bTime ? aTime < bTime : a.top < b.top;
    });
    QList<Message> messages;
    messages.reserve(entries.size());
    for (const Entry &entry : entries)
        messages << entry.message;
    return messages;
}

QList<ChatMessageWidget *> MessageBoard::bubbles() const
{
    return findChildren<ChatMessageWidget *>();
}

QPoint MessageBoard::originOnBoard(const ChatMessageWidget *bubble) const
{
    QPoint origin = bubble->pos();
    for (const QWidget *up = bubble->parentWidget(); up && up != this; up = up->parentWidget())
        origin += up->pos();
    return origin;
}

ChatMessageWidget *MessageBoard::bubbleAt(const QPoint &point) const
{
    const QList<ChatMessageWidget *> all = bubbles();
    for (ChatMessageWidget *bubble : all) {
        if (QRect(originOnBoard(bubble), bubble->size()).contains(point, true))
            return bubble;
    }
    return nullptr;
}

// Changes ----------------------------------------------------------------------------------

void MessageBoard::deselectAllMessage()
{
    for (ChatMessageWidget *bubble : qAsConst(m_selected))
        bubble->setSelected(false);
    for (ChatMessageWidget *bubble : qAsConst(m_additions))
        bubble->setSelected(false);
    m_selected.clear();
    m_selectedSet.clear();
    m_additions.clear();
    m_additionSet.clear();
    m_removals.clear();
    m_removalSet.clear();
    endGesture();
}

void MessageBoard::deselectMessage(ChatMessageWidget *bubble)
{
    if (!bubble)
        return;
    bubble->setSelected(false);
    removeFrom(m_selected, m_selectedSet, bubble);
    removeFrom(m_additions, m_additionSet, bubble);
    removeFrom(m_removals, m_removalSet, bubble);
    m_gestureBubbles.removeAll(bubble);
    if (bubble == m_pressed)
        endGesture();
    emit messageSelected(m_selected.size());
}

void MessageBoard::endGesture()
{
    m_pressed = nullptr;
    m_gestureBubbles.clear();
    m_direction = NoDirection;
    m_dragged = false;
    m_mode = Idle;
}

void MessageBoard::select(ChatMessageWidget *bubble)
{
    bubble->setSelected(true);
    watch(bubble);
}

void MessageBoard::unselect(ChatMessageWidget *bubble)
{
    bubble->setSelected(false);
}

void MessageBoard::addTo(QList<ChatMessageWidget *> &list, QSet<ChatMessageWidget *> &set,
                         ChatMessageWidget *bubble)
{
    list.append(bubble);
    set.insert(bubble);
    watch(bubble);
}

void MessageBoard::removeFrom(QList<ChatMessageWidget *> &list, QSet<ChatMessageWidget *> &set,
                              ChatMessageWidget *bubble)
{
    if (set.remove(bubble))
        list.removeOne(bubble);
}

void MessageBoard::watch(ChatMessageWidget *bubble)
{
    if (m_watched.contains(bubble))
        return;
    m_watched.insert(bubble, connect(bubble, &QObject::destroyed, this, [this, bubble] { forget(bubble); }));
}

// Only the address is used: the bubble is already half gone.
void MessageBoard::forget(ChatMessageWidget *bubble)
{
    m_watched.remove(bubble);
    if (m_selectedSet.remove(bubble))
        m_selected.removeAll(bubble);
    if (m_additionSet.remove(bubble))
        m_additions.removeAll(bubble);
    if (m_removalSet.remove(bubble))
        m_removals.removeAll(bubble);
    if (bubble == m_pressed)
        endGesture();
}

// Gestures ---------------------------------------------------------------------------------

void MessageBoard::mousePressEvent(QMouseEvent *event)
{
    if (!isOwnLeftButtonEvent(event, event->button())) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    endGesture();
    ChatMessageWidget *hit = bubbleAt(event->pos());
    if (!hit)
        return;
    m_pressed = hit;
    m_pressPoint = event->pos();
    m_dragged = false;
    m_mode = hit->isSelected() ? Deselecting : Selecting;
    const QList<ChatMessageWidget *> all = bubbles();
    m_gestureBubbles.reserve(all.size());
    for (ChatMessageWidget *bubble : all)
        m_gestureBubbles.append(bubble);
}

void MessageBoard::mouseMoveEvent(QMouseEvent *event)
{
    if (event->source() == Qt::MouseEventSynthesizedBySystem || !(event->buttons() & Qt::LeftButton)
        || m_mode == Idle || !m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const int y = event->pos().y();
    const int distance = qAbs(y - m_pressPoint.y());
    const bool pressedSelectable = isSelectable(m_pressed);
    if (distance > kDragThreshold) {
        m_dragged = true;
        m_direction = y - m_pressPoint.y() >= 1 ? Downward : Upward;
        if (m_mode == Selecting) {
            if (pressedSelectable && !m_pressed->isSelected()) {
                select(m_pressed);
                addTo(m_additions, m_additionSet, m_pressed);
            }
            extendSelection(y);
        } else {
            if (pressedSelectable && m_pressed->isSelected()) {
                unselect(m_pressed);
                addTo(m_removals, m_removalSet, m_pressed);
            }
            extendDeselection(y);
        }
    } else if (distance < kDragThreshold) {
        m_direction = NoDirection;
        if (m_mode == Selecting) {
            if (pressedSelectable && m_pressed->isSelected()) {
                unselect(m_pressed);
                removeFrom(m_additions, m_additionSet, m_pressed);
            }
        } else if (pressedSelectable && !m_pressed->isSelected()) {
            select(m_pressed);
            removeFrom(m_removals, m_removalSet, m_pressed);
        }
    }
}

bool MessageBoard::inBand(const ChatMessageWidget *bubble, int pointerY) const
{
    const int top = topOnBoard(bubble);
    if (m_direction == Downward)
        return m_pressPoint.y() < top && top < pointerY;
    if (m_direction == Upward) {
        const int bottom = top + bubble->height();
        return pointerY < bottom && bottom < m_pressPoint.y();
    }
    return false;
}

void MessageBoard::extendSelection(int pointerY)
{
    for (const QPointer<ChatMessageWidget> &kept : qAsConst(m_gestureBubbles)) {
        ChatMessageWidget *bubble = kept.data();
        if (!bubble || bubble == m_pressed || m_selectedSet.contains(bubble) || !isSelectable(bubble)
            || !bubble->parentWidget())
            continue;
        const bool banded = inBand(bubble, pointerY);
        const bool added = m_additionSet.contains(bubble);
        if (banded && !added) {
            select(bubble);
            addTo(m_additions, m_additionSet, bubble);
        } else if (!banded && added) {
            unselect(bubble);
            removeFrom(m_additions, m_additionSet, bubble);
        }
    }
}

void MessageBoard::extendDeselection(int pointerY)
{
    for (ChatMessageWidget *bubble : qAsConst(m_selected)) {
        if (bubble == m_pressed || !isSelectable(bubble) || !bubble->parentWidget())
            continue;
        const bool banded = inBand(bubble, pointerY);
        const bool removed = m_removalSet.contains(bubble);
        if (banded && !removed) {
            unselect(bubble);
            addTo(m_removals, m_removalSet, bubble);
        } else if (!banded && removed) {
            select(bubble);
            removeFrom(m_removals, m_removalSet, bubble);
        }
    }
}

void MessageBoard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isOwnLeftButtonEvent(event, event->button())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    commitGesture();
    emit messageSelected(m_selected.size());
    if (m_selected.isEmpty())
        m_mode = Idle;
}

void MessageBoard::commitGesture()
{
    const bool click = !m_dragged && m_pressed && isSelectable(m_pressed);
    if (m_mode == Selecting) {
        if (click && !m_selected.isEmpty()) {
            select(m_pressed);
            addTo(m_selected, m_selectedSet, m_pressed);
        } else {
            for (ChatMessageWidget *bubble : qAsConst(m_additions))
                addTo(m_selected, m_selectedSet, bubble);
        }
        m_additions.clear();
        m_additionSet.clear();
    } else if (m_mode == Deselecting) {
        if (click && m_removals.isEmpty()) {
            unselect(m_pressed);
            removeFrom(m_selected, m_selectedSet, m_pressed);
        } else {
            for (ChatMessageWidget *bubble : qAsConst(m_removals))
                removeFrom(m_selected, m_selectedSet, bubble);
        }
        m_removals.clear();
        m_removalSet.clear();
    }
    m_pressed = nullptr;
    m_gestureBubbles.clear();
    m_direction = NoDirection;
}

void MessageBoard::enterEvent(QEvent *) {}

void MessageBoard::leaveEvent(QEvent *) {}

// Files --------------------------------------------------------------------------------------

void MessageBoard::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    // One offer per drag, when it carries at least one local file the uploads take.
    const QList<QUrl> urls = data->urls();
    const bool carriesFile = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) {
        const QString path = url.toLocalFile();
        return !path.isEmpty() && QFileInfo(path).isFile() && UploadManager::isSupportedFile(path);
    });
    if (!carriesFile)
        return;
    event->acceptProposedAction();
    emit dragEnter();
}
