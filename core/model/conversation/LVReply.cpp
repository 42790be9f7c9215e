#include "model/conversation/LVReply.h"

LVItem::LVItem(const QString &messageId, int likes, int views)
    : m_messageId(messageId), m_likes(likes), m_views(views)
{
}

LVReply::LVReply(const QString &conversationId)
    : m_conversationId(conversationId)
{
}

bool LVReply::isEmpty() const
{
    return m_conversationId.isEmpty() || m_entries.isEmpty();
}

void LVReply::clear()
{
    m_conversationId.clear();
    m_entries.clear();
}

void LVReply::addEntry(const QString &messageId, int likes, int views)
{
    addEntry(LVItem(messageId, likes, views));
}

void LVReply::addEntry(const LVItem &item)
{
    if (!find(item.messageId()))
        m_entries.append(item);
}

void LVReply::addEntries(const QList<LVItem> &items)
{
    for (const LVItem &item : items)
        addEntry(item);
}

QStringList LVReply::messageIds() const
{
    QStringList ids;
    ids.reserve(m_entries.size());
    for (const LVItem &item : m_entries)
        ids.append(item.messageId());
    return ids;
}

int LVReply::likes(const QString &messageId) const
{
    const LVItem *item = find(messageId);
    return item ? item->likes() : 0;
}

int LVReply::views(const QString &messageId) const
{
    const LVItem *item = find(messageId);
    return item ? item->views() : 0;
}

const LVItem *LVReply::find(const QString &messageId) const
{
    for (const LVItem &item : m_entries) {
        if (item.messageId() == messageId)
            return &item;
    }
    return nullptr;
}
