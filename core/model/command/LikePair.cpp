/*
 * Stores the ids and the like state as given, without checks.
 */
#include "model/command/LikePair.h"

LikePair::LikePair(const QString &conversationId, const QString &messageId, bool liked)
    : m_conversationId(conversationId), m_messageId(messageId), m_liked(liked)
{
}
