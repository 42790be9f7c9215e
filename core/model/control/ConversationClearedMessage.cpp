/*
 * Adds a clear time to the conversation fields of the base: clear, toJson and fromJson let the
 * base helpers do the conversation part, then handle the one extra key. The time is a number in
 * memory and decimal text in JSON.
 */
#include "model/control/ConversationClearedMessage.h"

#include "model/control/ControlJson.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString ClearTimestampKey = QStringLiteral("CLEAR_TIMESTAMP");
}

ConversationClearedMessage::ConversationClearedMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ConversationCleared);
}

void ConversationClearedMessage::clear()
{
    clearConversation();
    m_clearTimestamp = 0;
}

bool ConversationClearedMessage::isEmpty() const
{
    return conversationIsEmpty() || m_clearTimestamp == 0;
}

QJsonObject ConversationClearedMessage::toJson() const
{
    QJsonObject json = conversationJson();
    json.insert(ClearTimestampKey, ControlJson::numberText(m_clearTimestamp));
    return json;
}

bool ConversationClearedMessage::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setClearTimestamp(json);
    // The fields are overwritten even when this returns false, so a missing time leaves the
    // conversation filled and the time at 0.
    return !isEmpty();
}

void ConversationClearedMessage::setClearTimestamp(const QJsonObject &json)
{
    m_clearTimestamp = ControlJson::readNumber(json, ClearTimestampKey);
}
