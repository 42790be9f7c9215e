/*
 * Holds the link between a forwarded message as shown here and its origin, and turns it into JSON
 * and back. toJson writes all five fields, but fromJson fills only the three origin fields, so the
 * chat and message id must come from the setters or from earlier values. Until all five are set
 * the record counts as empty.
 */
#include "model/message/MessageForwardInfo.h"

#include "model/conversation/ConversationType.h"
#include "model/message/MessageKeys.h"

using namespace MessageKeys;

void MessageForwardInfo::clear()
{
    m_chatId.clear();
    m_messageId.clear();
    m_forwardUserId.clear();
    m_forwardMessageId.clear();
    m_forwardGroupType = ConversationType::None;
}

bool MessageForwardInfo::isEmpty() const
{
    return m_chatId.isEmpty() || m_messageId.isEmpty() || m_forwardUserId.isEmpty()
        || m_forwardMessageId.isEmpty() || m_forwardGroupType == ConversationType::None;
}

QJsonObject MessageForwardInfo::toJson() const
{
    return QJsonObject{{kLocalChatId, m_chatId},
                       {kMessageId, m_messageId},
                       {kForwardUserId, m_forwardUserId},
                       {kForwardMessageId, m_forwardMessageId},
                       {kForwardGroupType, conversationTypeToString(m_forwardGroupType)}};
}

bool MessageForwardInfo::fromJson(const QJsonObject &json)
{
    // A missing key gives empty text, so an old origin is overwritten, not kept, when the payload
    // carries none.
    m_forwardGroupType = conversationTypeFromString(json.value(kForwardGroupType).toString());
    m_forwardMessageId = json.value(kForwardMessageId).toString();
    m_forwardUserId = json.value(kForwardUserId).toString();
    return true;
}

bool MessageForwardInfo::operator==(const MessageForwardInfo &other) const
{
    return m_chatId == other.m_chatId && m_messageId == other.m_messageId
        && m_forwardGroupType == other.m_forwardGroupType
        && m_forwardMessageId == other.m_forwardMessageId && m_forwardUserId == other.m_forwardUserId;
}
