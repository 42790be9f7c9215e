#include "model/conversation/UnreadCountChange.h"

void UnreadCountChange::clear()
{
    m_type = 0;
    m_conversationId.clear();
    m_count = 0;
}
