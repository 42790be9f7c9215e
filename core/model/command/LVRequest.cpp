/*
 * Keeps one conversation's posts in a hash that merges without overwriting and can be drained in
 * portions.
 */
#include "model/command/LVRequest.h"

LVRequest::LVRequest(const QString &conversationId, const QHash<QString, QString> &messages)
    : m_conversationId(conversationId), m_messages(messages)
{
}

bool LVRequest::isEmpty() const
{
    return m_conversationId.isEmpty() || m_messages.isEmpty();
}

void LVRequest::clear()
{
    m_conversationId.clear();
    m_messages.clear();
}

void LVRequest::addMessage(const QString &id, const QString &second)
{
    if (!m_messages.contains(id))
        m_messages.insert(id, second);
}

void LVRequest::mergeMessages(const QHash<QString, QString> &other)
{
    // The conversation ids are not compared, because the parameter carries none; the caller must
    // match them first.
    for (auto it = other.constBegin(); it != other.constEnd(); ++it)
        addMessage(it.key(), it.value());
}

int LVRequest::removeMessage(const QString &id)
{
    return m_messages.remove(id);
}

QHash<QString, QString> LVRequest::takeMessages(int n)
{
    QHash<QString, QString> taken;
    auto it = m_messages.begin();
    while (n-- > 0 && it != m_messages.end()) {
        taken.insert(it.key(), it.value());
        // erase returns the next valid iterator, so the loop goes on safely while the hash
        // shrinks. The entries come in hash order, not in the order added; n = 10 with 3 entries
        // moves 3 and leaves none.
        it = m_messages.erase(it);
    }
    return taken;
}

bool LVRequest::contains(const QString &text) const
{
    if (m_messages.contains(text))
        return true;
    for (const QString &second : m_messages) {
        if (second == text)
            return true;
    }
    return false;
}
