/*
 * Resets a condition change to one that isEmpty reports as empty.
 */
#include "model/conversation/ChannelMessageCondition.h"

void ChannelMessageCondition::clear()
{
    m_channelId.clear();
    m_messageId.clear();
}
