#include "shell/AnswerQueue.h"

#include "model/conversation/Conversation.h"
#include "model/conversation/ConversationFilterResult.h"
#include "model/conversation/ConversationTabUnreadCount.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/UnreadCountChange.h"
#include "model/message/Message.h"
#include "model/message/MessagePair.h"

#include <QMutexLocker>

#include <utility>

namespace {

// The state an answer pictures whole, so that a later picture of it leaves the earlier
// nothing to say; empty for an answer that is news of its own.
QString pictureOf(Command command, const QVariant &payload)
{
    switch (command) {
    case CMD_ConversationUpdated:
        return QStringLiteral("conversation ") + payload.value<Conversation>().id();
    case CMD_UnreadCountChanged:
        return QStringLiteral("unread ") + payload.value<UnreadCountChange>().conversationId();
    case CMD_TabUnreadCountChanged:
        return QStringLiteral("tab %1").arg(payload.value<ConversationTabUnreadCount>().type());
    case CMD_ConversationFilter: {
        const ConversationFilterResult page = payload.value<ConversationFilterResult>();
        return QStringLiteral("list %1 %2 %3 ").arg(page.type()).arg(page.offset()).arg(page.count())
            + page.searchText();
    }
    default:
        return QString();
    }
}

// The new message an answer brings to a chat's window; empty for any other answer.
Message newMessageOf(Command command, const QVariant &payload)
{
    switch (command) {
    case CMD_MessageAdded:
        return payload.value<Message>();
    case CMD_MessagePairAdded:
        return payload.value<MessagePair>().message();
    default:
        return Message();
    }
}

// Has the chat's window empty itself and ask for its newest page.
QVariant reloadOf(const Message &message)
{
    Conversation chat;
    chat.setId(message.from());
    chat.setType(toConversationType(message.majorType()));
    return QVariant::fromValue(chat);
}

} // namespace

AnswerQueue::AnswerQueue(QObject *parent)
    : QObject(parent)
{
}

void AnswerQueue::add(Command command, const QVariant &payload)
{
    bool wake = false;
    {
        QMutexLocker lock(&m_mutex);
        const int place = m_waiting.size();
        m_waiting.append({command, payload});
        const QString picture = pictureOf(command, payload);
        if (!picture.isEmpty()) {
            const auto stale = m_pictures.find(picture);
            if (stale != m_pictures.end()) {
                letGo(m_waiting[stale.value()]);
                stale.value() = place;
            } else {
                m_pictures.insert(picture, place);
            }
        }
        const Message message = newMessageOf(command, payload);
        if (!message.from().isEmpty())
            bound(message.from(), place);
        wake = !std::exchange(m_woken, true);
    }
    if (wake)
        emit answersWaiting();
}

void AnswerQueue::letGo(Waiting &answer)
{
    // Its payload goes now, not when the interface takes the rest: what the bound keeps
    // small is what the queue holds.
    answer.given = false;
    answer.payload = QVariant();
}

void AnswerQueue::bound(const QString &chatId, int place)
{
    ChatMessages &chat = m_messages[chatId];
    chat.places.append(place);
    if (chat.places.size() - chat.first <= kMaxWaitingMessages)
        return;
    // The oldest gives way: once, in its place, the window is asked to show its newest page
    // again, so that the messages still waiting after it go in next to what that page shows.
    Waiting &oldest = m_waiting[chat.places.at(chat.first++)];
    if (chat.reloading) {
        letGo(oldest);
        return;
    }
    chat.reloading = true;
    oldest.payload = reloadOf(newMessageOf(oldest.command, oldest.payload));
    oldest.command = CMD_ResetChatWindow;
}

QList<AnswerQueue::Answer> AnswerQueue::take()
{
    QVector<Waiting> waiting;
    {
        QMutexLocker lock(&m_mutex);
        waiting.swap(m_waiting);
        m_pictures.clear();
        m_messages.clear();
        m_woken = false;
    }
    QList<Answer> answers;
    answers.reserve(waiting.size());
    for (const Waiting &answer : qAsConst(waiting)) {
        if (answer.given)
            answers.append({answer.command, answer.payload});
    }
    return answers;
}
