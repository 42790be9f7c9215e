#include "model/conversation/MessageReply.h"

#include <algorithm>

void MessageReply::setMessages(QList<Message> messages)
{
    std::stable_sort(messages.begin(), messages.end(), [](const Message &a, const Message &b) {
        return a.sendTimeInGmt() > b.sendTimeInGmt();
    });
    if (count() == 0)
        setCount(messages.size());
    if (count() < messages.size())
        messages.erase(messages.begin() + qMax(count(), 0), messages.end());
    setMessageList(messages);
}

QString MessageReply::lastMessageId() const
{
    return m_messages.isEmpty() ? QString() : m_messages.last().messageId();
}

void MessageReply::insertRepliedMessage(const Message &message)
{
    m_repliedMessages.insert(message.messageId(), message);
}

bool MessageReply::findRepliedMessage(const QString &id, Message &out) const
{
    const auto found = m_repliedMessages.constFind(id);
    if (found == m_repliedMessages.constEnd())
        return false;
    out = *found;
    return true;
}
