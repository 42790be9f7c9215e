#pragma once

#include "bubbles/ChatMessageWidget.h"
#include "chat/ChatWindow.h"
#include "chat/MessageBoard.h"
#include "model/message/CallMessage.h"
#include "model/message/Message.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

// A board of bubbles for the selection tests: a day widget placed on the board holding
// bubbles at chosen heights, as a day container holds them, and hand-made mouse events
// that carry the held button as a pointer's drag does. Header only, for the chat tests.
namespace BoardFixture {

// Bubbles stand this far apart in their day, each this tall.
constexpr int kPitch = 60;
constexpr int kBubbleHeight = 50;
constexpr int kBubbleWidth = 300;
constexpr int kBubbleX = 10;

inline Message message(int major, int minor, const QString &id, const QString &user, const QString &chat,
                       qint64 sendTime)
{
    Message result;
    result.setMajorType(major);
    result.setMinorType(minor);
    result.setUserId(user);
    result.setFrom(chat);
    result.setMessageId(id);
    result.setMessageBody(QStringLiteral("text of ") + id);
    result.setSendTimeInGmt(sendTime);
    result.setState(MessageState::Sent);
    return result;
}

inline Message text(const QString &id, const QString &user, qint64 sendTime = 1700000000000,
                    const QString &chat = QStringLiteral("u1"), int major = MessageMajorType::SimpleChat)
{
    return message(major, MessageMinorType::Text, id, user, chat, sendTime);
}

inline Message call(const QString &id, const QString &caller)
{
    Message result = message(MessageMajorType::SimpleChat, MessageMinorType::Call, id, caller,
                             QStringLiteral("u1"), 1700000000000);
    CallMessage record;
    record.setCaller(caller);
    record.setCallee(QStringLiteral("u1"));
    record.setDuration(12);
    result.mergeJsonObject(record.toJson());
    return result;
}

inline Message control(const QString &id)
{
    return message(MessageMajorType::ControlMessage, MessageMinorType::GroupLeave, id, QStringLiteral("u1"),
                   QStringLiteral("g1"), 1700000000000);
}

// A day widget on the board at `top`, tall enough for `rows` bubbles.
inline QWidget *addDay(QWidget *board, int top, int rows)
{
    auto *day = new QWidget(board);
    day->setGeometry(0, top, kBubbleX * 2 + kBubbleWidth, rows * kPitch);
    day->show();
    return day;
}

// The bubble of `m` in row `row` of the day: top row * kPitch.
inline ChatMessageWidget *addBubble(QWidget *day, const Message &m, int row)
{
    auto *bubble = new ChatMessageWidget(m, m.userId() == Globals::userName() ? 0 : 1, false, Message(), day);
    bubble->setMinimumSize(0, 0);
    bubble->setGeometry(kBubbleX, row * kPitch, kBubbleWidth, kBubbleHeight);
    bubble->show();
    return bubble;
}

inline void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                 Qt::MouseButtons held, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    QMouseEvent event(type, QPointF(pos), QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held,
                      Qt::NoModifier, source);
    QApplication::sendEvent(target, &event);
}

inline void press(QWidget *board, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    send(board, QEvent::MouseButtonPress, pos, button, button, source);
}

inline void move(QWidget *board, const QPoint &pos, Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    send(board, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton, source);
}

inline void release(QWidget *board, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
{
    send(board, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, source);
}

// A press at `from`, moves down or up a few pixels at a time to `to`, and the release.
inline void drag(QWidget *board, const QPoint &from, const QPoint &to, int step = 7)
{
    press(board, from);
    const int sign = to.y() >= from.y() ? 1 : -1;
    for (int y = from.y() + sign * step; sign * (to.y() - y) > 0; y += sign * step)
        move(board, QPoint(from.x(), y));
    move(board, to);
    release(board, to);
}

inline void click(QWidget *board, const QPoint &pos)
{
    press(board, pos);
    release(board, pos);
}

// Selects the chat's bubble of `id` alone, as a short drag over it does; the number of
// messages selected then (0 when the chat shows no such bubble).
inline int selectAlone(ChatWindow *chat, const QString &id)
{
    ChatMessageWidget *bubble = chat->messageWidget(id);
    if (!bubble)
        return 0;
    chat->board()->layout()->activate();
    const QPoint centre = bubble->mapTo(chat->board(), bubble->rect().center());
    drag(chat->board(), centre, centre + QPoint(0, 15));
    return chat->selectedMessageCount();
}

} // namespace BoardFixture
