#include "model/conversation/SelectiveConversationFilterResult.h"

void SelectiveConversationFilterResult::clear()
{
    ConversationFilterResult::clear();
    m_selectId.clear();
}

bool SelectiveConversationFilterResult::isEmpty() const
{
    return ConversationFilterResult::isEmpty() || m_selectId.isEmpty();
}
