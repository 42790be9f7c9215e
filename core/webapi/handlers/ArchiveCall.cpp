/*
 * Compares, hashes and empties the three values that make up one history page request.
 */
#include "webapi/handlers/ArchiveCall.h"

ArchiveCall::ArchiveCall(const QString &chatId, const QString &messageId, int count)
    : m_chatId(chatId)
    , m_messageId(messageId)
    , m_count(count)
{
}

void ArchiveCall::clear()
{
    m_chatId.clear();
    m_messageId.clear();
    m_count = 0;
}

bool ArchiveCall::isEmpty() const
{
    return m_chatId.isEmpty() || m_count == 0;
}

bool ArchiveCall::operator==(const ArchiveCall &other) const
{
    return m_chatId == other.m_chatId && m_messageId == other.m_messageId
        && m_count == other.m_count;
}

uint qHash(const ArchiveCall &call, uint seed)
{
    // The message id gets a shifted seed because equal chat and message ids would otherwise cancel
    // each other out in the XOR.
    return qHash(call.chatId(), seed) ^ qHash(call.messageId(), seed + 1) ^ qHash(call.count(), seed);
}
