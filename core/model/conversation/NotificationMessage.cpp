#include "model/conversation/NotificationMessage.h"

void NotificationMessage::clear()
{
    m_message.clear();
    m_avatarURL.clear();
    m_title.clear();
}
