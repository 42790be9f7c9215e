#pragma once

#include "model/command/Command.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// The core's answers on their way to the interface thread. The core thread adds each answer
// as it is made; the interface thread takes all that gathered at once, with at most one
// wake-up waiting for it, so a burst of answers costs it one event, not one per answer. What
// waits is bounded: a picture of a state (a conversation, an unread count, a tab's count, a
// page of the list) replaces the stale one of the same thing still waiting, and a chat's new
// messages wait up to `kMaxWaitingMessages`, beyond which the oldest give way to one answer
// that has the chat's window show its newest page again (the chat's store holds them all).
// Made and owned by the desktop on the interface thread; `add` runs on the core thread.
class AnswerQueue : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        Command command;
        QVariant payload;
    };

    static constexpr int kMaxWaitingMessages = 1000;

    explicit AnswerQueue(QObject *parent = nullptr);

    // Core thread: one answer, in the order the core gave it.
    void add(Command command, const QVariant &payload);
    // Interface thread: every answer waiting, in order, and the queue empty.
    QList<Answer> take();

signals:
    // Emitted on the core thread when answers start waiting; the next only once they were
    // taken. A queued connection brings it to the interface thread.
    void answersWaiting();

private:
    struct Waiting
    {
        Command command;
        QVariant payload;
        bool given = true;
    };
    // A chat's new messages waiting, oldest first from `first`, and whether one of its
    // places already asks for the newest page again.
    struct ChatMessages
    {
        QVector<int> places;
        int first = 0;
        bool reloading = false;
    };

    void bound(const QString &chatId, int place);
    // An answer that will not be given: left in its place, without its payload.
    static void letGo(Waiting &answer);

    QMutex m_mutex;
    QVector<Waiting> m_waiting;
    // The place of the waiting picture of each state.
    QHash<QString, int> m_pictures;
    QHash<QString, ChatMessages> m_messages;
    bool m_woken = false;
};
