/*
 * Pairs a message with the one it answers; a quote needs both the reply mark and a valid replied
 * message.
 */
#include "model/message/MessagePair.h"

MessagePair::MessagePair()
{
    m_message.clear();
    m_repliedMessage.clear();
}

bool MessagePair::hasRepliedMessage() const
{
    return isReply() && isRepliedMessageValid();
}
