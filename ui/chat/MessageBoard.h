#pragma once

#include "model/message/Message.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <utility>

class ChatMessageWidget;

// The content of a chat window's scroll area: the day containers are laid out on it, and
// left-button presses and vertical drags over their bubbles make a multi-selection of
// messages, which the window deletes or forwards. It also reports file drags so that the
// window can offer to send them; drops are allowed only where the window lets the user post.
// The bubbles belong to their day containers: the board only points at them, and a bubble
// leaves the selection (`deselectMessage`) before it goes. One per chat window; GUI thread.
class MessageBoard : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Idle = 1, Selecting = 2, Deselecting = 3 };
    // A move must go further than this, vertically, to start a band.
    static constexpr int kDragThreshold = 10;

    explicit MessageBoard(QWidget *parent = nullptr);
    ~MessageBoard() override;

    // Takes the bubble out of the selection and out of a gesture in progress, then reports
    // the new count; a null bubble is ignored.
    void deselectMessage(ChatMessageWidget *bubble);
    bool hasSelection() const { return !m_selected.isEmpty(); }
    int selectedCount() const { return m_selected.size(); }
    // The selected bubbles' messages in the order they were selected.
    QList<Message> selectedMessages() const;
    // The selected messages by send time, one per id; equal times keep their order on the
    // board (top first).
    QList<Message> sortedSelectedMessages() const;
    QList<ChatMessageWidget *> selectedBubbles() const { return m_selected; }
    // Whether the bubble is selected or taking part in a gesture.
    bool holds(ChatMessageWidget *bubble) const
    {
        return m_selectedSet.contains(bubble) || m_additionSet.contains(bubble) || m_removalSet.contains(bubble)
            || bubble == m_pressed;
    }
    // The bubble whose rectangle strictly contains the board point; null when none does.
    ChatMessageWidget *bubbleAt(const QPoint &point) const;
    Mode mode() const { return m_mode; }
    // Calls and control notices are never selected.
    static bool isSelectable(const ChatMessageWidget *bubble);

signals:
    void mouseMove(QPoint first_point, QPoint second_point);
    void mouseRelease();
    void dragEnter();
    // The selection's size after every committed gesture and every single deselection.
    void messageSelected(int num);

public slots:
    // Clears every selected bubble's look and forgets the selection and any gesture in
    // progress; reports nothing.
    void deselectAllMessage();
    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    // The board's bubbles in child order, leaving out those hidden on their way out.
    QList<ChatMessageWidget *> bubbles() const;
    // The bubble's top left corner in board coordinates.
    QPoint originOnBoard(const ChatMessageWidget *bubble) const;
    int topOnBoard(const ChatMessageWidget *bubble) const { return originOnBoard(bubble).y(); }
    // The band's bubbles as a range of the gesture's candidates [first, second).
    std::pair<int, int> bandRange(int pointerY) const;
    // Moves the band to the pointer: only the candidates entering or leaving it change.
    void extendBand(int pointerY);
    // Puts one candidate in or out of the band of the gesture's mode.
    void band(int index, bool in);
    // Drops candidates that went during the gesture and sets the band from scratch.
    void rebuildBand(int pointerY);
    void takeCandidates(const QList<ChatMessageWidget *> &candidates);
    void commitGesture();
    void endGesture();
    // Flag and gesture bookkeeping; the sets mirror the ordered lists for quick membership.
    void select(ChatMessageWidget *bubble);
    void unselect(ChatMessageWidget *bubble);
    void addTo(QList<ChatMessageWidget *> &list, QSet<ChatMessageWidget *> &set, ChatMessageWidget *bubble);
    void removeFrom(QList<ChatMessageWidget *> &list, QSet<ChatMessageWidget *> &set, ChatMessageWidget *bubble);
    // A bubble that goes without being deselected first leaves every list.
    void watch(ChatMessageWidget *bubble);
    void forget(ChatMessageWidget *bubble);

    QList<ChatMessageWidget *> m_selected;
    QSet<ChatMessageWidget *> m_selectedSet;
    QList<ChatMessageWidget *> m_additions;
    QSet<ChatMessageWidget *> m_additionSet;
    QList<ChatMessageWidget *> m_removals;
    QSet<ChatMessageWidget *> m_removalSet;
    QHash<ChatMessageWidget *, QMetaObject::Connection> m_watched;
    // What a band may take: every bubble when selecting, the selection when deselecting, as
    // the press found them, top to bottom. A move looks up where the band starts and ends
    // (the bubbles lie in that order) and changes only those entering or leaving it.
    struct Candidate
    {
        QPointer<ChatMessageWidget> bubble;
        bool selectable;
    };
    QVector<Candidate> m_gestureBubbles;
    int m_bandFrom = 0;
    int m_bandTo = 0;
    ChatMessageWidget *m_pressed = nullptr;
    QPoint m_pressPoint;
    int m_direction = 0;
    Mode m_mode = Idle;
    bool m_dragged = false;
};
