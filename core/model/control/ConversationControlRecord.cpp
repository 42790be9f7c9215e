/*
 * Holds the conversation part of a control record and gives derived records the helpers from which
 * they build their own clear, isEmpty, toJson and fromJson. The type is an int in memory and a
 * word in JSON, converted through ControlJson in both directions.
 */
#include "model/control/ConversationControlRecord.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"

void ConversationControlRecord::setConversationId(const QJsonObject &json)
{
    m_conversationId = JsonRead::text(json, MessageKeys::kConversationId);
}

void ConversationControlRecord::setConversationType(const QJsonObject &json)
{
    m_conversationType = ControlJson::readConversationType(json, MessageKeys::kConversationType);
}

void ConversationControlRecord::clearConversation()
{
    m_conversationId.clear();
    m_conversationType = 0;
}

bool ConversationControlRecord::conversationIsEmpty() const
{
    return m_conversationId.isEmpty() || m_conversationType == 0;
}

void ConversationControlRecord::readConversation(const QJsonObject &json)
{
    // Both fields are replaced on each read, so a missing id key gives an empty id and not the one
    // from an earlier read.
    setConversationId(json);
    setConversationType(json);
}

QJsonObject ConversationControlRecord::conversationJson() const
{
    return QJsonObject{
        {MessageKeys::kConversationId, m_conversationId},
        {MessageKeys::kConversationType, ControlJson::conversationTypeText(m_conversationType)},
    };
}
