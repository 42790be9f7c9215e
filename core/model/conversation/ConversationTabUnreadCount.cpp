#include "model/conversation/ConversationTabUnreadCount.h"

void ConversationTabUnreadCount::clear()
{
    m_type = 0;
    m_count = -1;
}
