#include "model/conversation/ConversationFilterResult.h"

void ConversationFilterResult::clear()
{
    ConversationFilter::clear();
    m_rows.clear();
}

bool ConversationFilterResult::isEmpty() const
{
    return m_rows.isEmpty() || ConversationFilter::isEmpty();
}

int ConversationFilterResult::indexOf(const QString &conversationId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).conversationId() == conversationId)
            return i;
    }
    return -1;
}

QStringList ConversationFilterResult::conversationIds() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (const ChatWidgetData &row : m_rows)
        ids.append(row.conversationId());
    return ids;
}
