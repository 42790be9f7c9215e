/*
 * Lets the user select message bubbles with the mouse, by click or by a vertical sweep, and
 * announces dragged files that can be uploaded. A press picks the mode and takes the candidates;
 * moves mark bubbles at once but record them only as additions or removals; the release folds
 * those into the lasting selection and reports its size. Selection, additions and removals are
 * each a list for order with a set for lookup, and the two must change together. A bubble entering
 * one of them is watched, so that its destruction takes it out of all three.
 */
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

// Which way the pointer has gone from the press. bandRange compares bubble tops when it went down
// and bottoms when it went up.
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

// Qt would end these connections only in the QObject destructor, after the children are deleted.
// Without the disconnect, each dying bubble would call forget on containers that no longer exist.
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

// Null gives false. A press on a control or call message can still start a sweep; that bubble
// itself is just left out.
bool MessageBoard::isSelectable(const ChatMessageWidget *bubble)
{
    return bubble && !bubble->isControlMessage() && !bubble->isCallMessage();
}

// Selection queries -----------------------------------------------------------------------

QList<Message> MessageBoard::selectedMessages() const
{
    // In the order the bubbles were selected. What a gesture has marked but not yet committed is
    // missing here.
    QList<Message> messages;
    messages.reserve(m_selected.size());
    for (const ChatMessageWidget *bubble : m_selected)
        messages << bubble->getMessage();
    return messages;
}

// Oldest first, one entry per message id. When two selected bubbles carry the same id, the one
// selected first is kept.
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
    // Equal send times fall back to the place on the board: of two messages sent at 100 with tops
    // 40 and 10, the one at 10 comes first. Equal in both, they keep the order of selection.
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
    // Bubbles and days that left the view are hidden until they are taken apart.
    QList<ChatMessageWidget *> shown = findChildren<ChatMessageWidget *>();
    // Visibility is asked relative to the board, so a board that is itself hidden still finds its
    // bubbles.
    shown.erase(std::remove_if(shown.begin(), shown.end(),
                               [this](const ChatMessageWidget *bubble) { return !bubble->isVisibleTo(this); }),
                shown.end());
    return shown;
}

// Adds up positions through the parents until the board is reached: a bubble at y 30 in a day at y
// 400 gives 430. The bubble must be a descendant of the board, or the sum runs on to the top of
// its own parent chain.
QPoint MessageBoard::originOnBoard(const ChatMessageWidget *bubble) const
{
    QPoint origin = bubble->pos();
    for (const QWidget *up = bubble->parentWidget(); up && up != this; up = up->parentWidget())
        origin += up->pos();
    return origin;
}

// The outermost pixels do not count as a hit: in a bubble 100 by 40, x from 1 to 98 and y from 1
// to 38 do. Null when the point lies between bubbles.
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
    // Additions are already drawn as selected though not committed, so their marks must go too.
    // Removals lost theirs when they were recorded.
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

// Works on committed bubbles and on those of a running gesture alike. The count is emitted even if
// the bubble was not selected; null does nothing.
void MessageBoard::deselectMessage(ChatMessageWidget *bubble)
{
    if (!bubble)
        return;
    bubble->setSelected(false);
    removeFrom(m_selected, m_selectedSet, bubble);
    removeFrom(m_additions, m_additionSet, bubble);
    removeFrom(m_removals, m_removalSet, bubble);
    // A band of the gesture in progress leaves it alone from now on.
    for (Candidate &candidate : m_gestureBubbles) {
        if (candidate.bubble == bubble)
            candidate.selectable = false;
    }
    if (bubble == m_pressed)
        endGesture();
    emit messageSelected(m_selected.size());
}

// Forgets the gesture but not its effects: marks, additions and removals stay as they are. With
// m_mode Idle, further moves of a held button go to the base class.
void MessageBoard::endGesture()
{
    m_pressed = nullptr;
    m_gestureBubbles.clear();
    m_bandFrom = m_bandTo = 0;
    m_direction = NoDirection;
    m_dragged = false;
    m_mode = Idle;
}

// Changes the mark only. The caller must pair it with the matching addTo or removeFrom, or marks
// and lists drift apart.
void MessageBoard::select(ChatMessageWidget *bubble)
{
    bubble->setSelected(true);
    watch(bubble);
}

void MessageBoard::unselect(ChatMessageWidget *bubble)
{
    bubble->setSelected(false);
}

// Does not look for duplicates: the caller must know that the bubble is absent, since a second
// entry in the list would outlive removeFrom.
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
    // The set answers first, so a bubble that is not in it costs no search through the list.
    if (set.remove(bubble))
        list.removeOne(bubble);
}

// One connection per bubble, kept until the bubble dies even if it is deselected meanwhile, so
// selecting it again does not connect twice.
void MessageBoard::watch(ChatMessageWidget *bubble)
{
    if (m_watched.contains(bubble))
        return;
    m_watched.insert(bubble, connect(bubble, &QObject::destroyed, this, [this, bubble] { forget(bubble); }));
}

// Only the address is used: the bubble is already half gone.
void MessageBoard::forget(ChatMessageWidget *bubble)
{
    // The entry must go: a later bubble allocated at the same address would otherwise pass for
    // watched, and its own destruction would go unnoticed.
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
    // A press between bubbles is accepted but leaves the mode Idle, so dragging from there selects
    // nothing.
    if (!hit)
        return;
    m_pressed = hit;
    m_pressPoint = event->pos();
    m_dragged = false;
    // The pressed bubble decides for the whole gesture: starting on a selected one, the sweep only
    // deselects; starting on another, it only selects.
    m_mode = hit->isSelected() ? Deselecting : Selecting;
    // A deselecting sweep can change only what is selected, so the other bubbles need not be
    // sorted or searched.
    takeCandidates(m_mode == Selecting ? bubbles() : m_selected);
}

// Sorts the candidates by their top once per gesture; bandRange's binary search depends on that
// order.
void MessageBoard::takeCandidates(const QList<ChatMessageWidget *> &candidates)
{
    struct Placed
    {
        int top;
        ChatMessageWidget *bubble;
    };
    QVector<Placed> placed;
    placed.reserve(candidates.size());
    for (ChatMessageWidget *bubble : candidates)
        placed.append({topOnBoard(bubble), bubble});
    // Child order is the order the days and bubbles were made, not where they lie.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.top < b.top; });
    m_gestureBubbles.clear();
    m_gestureBubbles.reserve(placed.size());
    // The pressed bubble is closed to the band because mouseMoveEvent marks and unmarks it by the
    // distance from the press.
    for (const Placed &entry : qAsConst(placed))
        m_gestureBubbles.append({entry.bubble, entry.bubble != m_pressed && isSelectable(entry.bubble)});
    m_bandFrom = m_bandTo = 0;
}

void MessageBoard::mouseMoveEvent(QMouseEvent *event)
{
    // Moves report no button of their own, so the held buttons are tested instead.
    if (event->source() == Qt::MouseEventSynthesizedBySystem || !(event->buttons() & Qt::LeftButton)
        || m_mode == Idle || !m_pressed) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const int y = event->pos().y();
    // Only the vertical distance counts: a purely sideways drag remains a click.
    const int distance = qAbs(y - m_pressPoint.y());
    const bool pressedSelectable = isSelectable(m_pressed);
    // At exactly kDragThreshold neither branch runs and everything stays as the last move left it,
    // so a pointer resting there causes no flicker.
    if (distance > kDragThreshold) {
        m_dragged = true;
        m_direction = y - m_pressPoint.y() >= 1 ? Downward : Upward;
        if (m_mode == Selecting) {
            if (pressedSelectable && !m_pressed->isSelected()) {
                select(m_pressed);
                addTo(m_additions, m_additionSet, m_pressed);
            }
        } else if (pressedSelectable && m_pressed->isSelected()) {
            unselect(m_pressed);
            addTo(m_removals, m_removalSet, m_pressed);
        }
        extendBand(y);
    } else if (distance < kDragThreshold) {
        // Back near the press, the pressed bubble returns to its state before the gesture.
        // m_dragged stays set, so the release is not taken for a click.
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

// Gives the candidates swept as a half-open index range. With tops 0, 50, 100 and 150, a press at
// 20 and the pointer at 120, `from` is 1 and `to` is 3: the bubbles at 50 and 100. Going up, the
// search also needs the bottoms to rise in the order of the tops, which holds for bubbles that do
// not overlap.
std::pair<int, int> MessageBoard::bandRange(int pointerY) const
{
    const int pressY = m_pressPoint.y();
    // The first candidate whose edge (top going down, bottom going up) lies beyond `y`.
    const auto firstBeyond = [this](int y, bool bottomEdge) {
        const auto at = std::partition_point(m_gestureBubbles.cbegin(), m_gestureBubbles.cend(),
                                             [this, y, bottomEdge](const Candidate &candidate) {
                                                 // Dereferenced unchecked: candidates whose bubble is
                                                 // gone must be dropped before this is called, as
                                                 // extendBand and rebuildBand see to.
                                                 const ChatMessageWidget *bubble = candidate.bubble.data();
                                                 const int edge = topOnBoard(bubble)
                                                                  + (bottomEdge ? bubble->height() : 0);
                                                 return edge <= y;
                                             });
        return int(at - m_gestureBubbles.cbegin());
    };
    int from = 0;
    int to = 0;
    if (m_direction == Downward) {
        // press y < top < pointer y
        from = firstBeyond(pressY, false);
        to = firstBeyond(pointerY - 1, false);
    } else if (m_direction == Upward) {
        // pointer y < bottom < press y
        from = firstBeyond(pointerY, true);
        to = firstBeyond(pressY - 1, true);
    }
    return {from, qMax(from, to)};
}

// Touches only the difference between the last band and the new one, so a move costs little
// however long the sweep. From [2, 5) to [2, 7), just 5 and 6 are marked.
void MessageBoard::extendBand(int pointerY)
{
    // A bubble that went during the gesture moves the others' places in the list.
    const bool intact = std::all_of(m_gestureBubbles.cbegin(), m_gestureBubbles.cend(),
                                    [](const Candidate &candidate) { return !candidate.bubble.isNull(); });
    if (!intact) {
        rebuildBand(pointerY);
        return;
    }
    const std::pair<int, int> range = bandRange(pointerY);
    const int from = range.first;
    const int to = range.second;
    // Out first: the parts of the last band above and below the new one.
    for (int i = m_bandFrom; i < qMin(m_bandTo, from); ++i)
        band(i, false);
    // Shrinking from [2, 7) to [2, 4) takes out 4, 5 and 6 here.
    for (int i = qMax(m_bandFrom, to); i < m_bandTo; ++i)
        band(i, false);
    // Then in, from the press outwards, so the additions keep the sweep's order.
    const int aboveEnd = qMin(to, m_bandFrom);
    const int belowStart = qMax(from, m_bandTo);
    // Going up, the highest index lies nearest the press, so both loops count down. The order
    // matters because commitGesture copies the additions as they stand and selectedMessages
    // returns that order.
    if (m_direction == Upward) {
        for (int i = to - 1; i >= belowStart; --i)
            band(i, true);
        for (int i = aboveEnd - 1; i >= from; --i)
            band(i, true);
    } else {
        for (int i = from; i < aboveEnd; ++i)
            band(i, true);
        for (int i = belowStart; i < to; ++i)
            band(i, true);
    }
    m_bandFrom = from;
    m_bandTo = to;
}

// After the erase the old indices no longer fit, so every remaining candidate is judged afresh.
// band() skips those already in the right state, so none is recorded twice.
void MessageBoard::rebuildBand(int pointerY)
{
    m_gestureBubbles.erase(std::remove_if(m_gestureBubbles.begin(), m_gestureBubbles.end(),
                                          [](const Candidate &candidate) { return candidate.bubble.isNull(); }),
                           m_gestureBubbles.end());
    const std::pair<int, int> range = bandRange(pointerY);
    for (int i = 0; i < m_gestureBubbles.size(); ++i)
        band(i, i >= range.first && i < range.second);
    m_bandFrom = range.first;
    m_bandTo = range.second;
}

// Undoes only what this gesture did. A bubble selected earlier never becomes an addition, so a
// selecting sweep that passes over it and retreats leaves it selected.
void MessageBoard::band(int index, bool in)
{
    const Candidate &candidate = m_gestureBubbles.at(index);
    ChatMessageWidget *bubble = candidate.bubble.data();
    if (!candidate.selectable || !bubble->parentWidget())
        return;
    if (m_mode == Selecting) {
        const bool added = m_additionSet.contains(bubble);
        if (in && !added && !m_selectedSet.contains(bubble)) {
            select(bubble);
            addTo(m_additions, m_additionSet, bubble);
        } else if (!in && added) {
            unselect(bubble);
            removeFrom(m_additions, m_additionSet, bubble);
        }
    } else if (m_mode == Deselecting) {
        // The mirror case: the bubble loses its mark but stays in m_selected until the release, so
        // that a retreating band can restore it.
        const bool removed = m_removalSet.contains(bubble);
        if (in && !removed && m_selectedSet.contains(bubble)) {
            unselect(bubble);
            addTo(m_removals, m_removalSet, bubble);
        } else if (!in && removed) {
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
    // Goes out after each left release handled here, even when the selection did not change.
    emit messageSelected(m_selected.size());
    // While something is selected m_mode keeps its value; the null m_pressed is then what keeps
    // later moves from selecting.
    if (m_selected.isEmpty())
        m_mode = Idle;
}

// Turns the gesture's tentative changes into the selection. Marks were set during the sweep, so
// apart from a click only the lists change.
void MessageBoard::commitGesture()
{
    const bool click = !m_dragged && m_pressed && isSelectable(m_pressed);
    if (m_mode == Selecting) {
        // A click adds a bubble only once something is selected. With an empty selection it falls
        // to the loop below, where an undragged press has left no additions, so the first bubble
        // takes a drag.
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
    // Unlike endGesture this keeps m_mode, which mouseReleaseEvent resets only when the selection
    // is empty.
    m_pressed = nullptr;
    m_gestureBubbles.clear();
    m_bandFrom = m_bandTo = 0;
    m_direction = NoDirection;
}

void MessageBoard::enterEvent(QEvent *) {}

void MessageBoard::leaveEvent(QEvent *) {}

// Files --------------------------------------------------------------------------------------

void MessageBoard::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Returning without accepting refuses the drag, since Qt delivers drag events as ignored.
    if (!data || !data->hasUrls())
        return;
    // One offer per drag, when it carries at least one local file the uploads take.
    const QList<QUrl> urls = data->urls();
    // One suitable file among many is enough. Web addresses have no local path and folders are not
    // files, so neither counts.
    const bool carriesFile = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) {
        const QString path = url.toLocalFile();
        return !path.isEmpty() && QFileInfo(path).isFile() && UploadManager::isSupportedFile(path);
    });
    if (!carriesFile)
        return;
    // Without the acceptance Qt would not send the board the drop that may follow.
    event->acceptProposedAction();
    emit dragEnter();
}
