#pragma once

#include "unused/NotificationEntry.h"

#include <QList>
#include <QObject>
#include <QRect>

class NotificationWidget;
class QTimer;

// The in-app notification layer: a card that slides into the bottom-right corner of the
// primary screen, works off a bounded queue of notices (the first held 3000 ms, each
// further one 1000 ms) and slides out again. No screen creates one. Owns its card, a
// top-level widget; GUI thread.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    enum State { Idle = 0, Entering = 1, Shown = 2, Leaving = 3 };
    // Notices waiting beyond this many push the oldest waiting one out.
    static constexpr int MaxQueued = 20;
    static constexpr int EdgeDistance = 10;

    explicit NotificationManager(QObject *parent = nullptr);
    ~NotificationManager() override;

    void addNotification(const NotificationEntry &entry);

    int state() const { return m_state; }
    int queuedCount() const { return m_queue.size(); }
    NotificationWidget *card() const { return m_card; }
    QRect onScreenRect() const;
    QRect offScreenRect() const;

    // The intervals, injectable: how long the first notice and each further one stay
    // (3000 and 1000 ms), how long a notice added while the card leaves waits (3000 ms),
    // and the length of each slide (50 ms).
    void setHoldIntervals(int firstMs, int nextMs);
    void setLeavingWait(int milliseconds) { m_leavingWait = milliseconds; }
    void setSlideDuration(int milliseconds) { m_slideDuration = milliseconds; }

public slots:
    void showNotification();
    void enterAnimationFinished();
    void exitAnimationFinished();

private:
    void startEntering();
    void startLeaving();
    // One pending call of `showNotification` at a time: a new wait replaces the old.
    void showAfter(int milliseconds);

    NotificationWidget *m_card = nullptr;
    QList<NotificationEntry> m_queue;
    QRect m_screenArea;
    int m_state = Idle;
    QTimer *m_next = nullptr;
    int m_firstHold = 3000;
    int m_nextHold = 1000;
    int m_leavingWait = 3000;
    int m_slideDuration = 50;
};
