/*
 * Adds a change time to the conversation helpers, each of which runs its conversation counterpart
 * first. No helper here tests the time: conversationIsEmpty still looks at the id and type alone,
 * so a derived record that needs a time must check it itself.
 */
#include "model/control/ConversationUpdateRecord.h"

#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"

void ConversationUpdateRecord::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}

void ConversationUpdateRecord::clearUpdate()
{
    clearConversation();
    m_updateTimestamp = 0;
}

void ConversationUpdateRecord::readUpdate(const QJsonObject &json)
{
    readConversation(json);
    setUpdateTimestamp(json);
}

QJsonObject ConversationUpdateRecord::updateJson() const
{
    QJsonObject json = conversationJson();
    json.insert(MessageKeys::kUpdateTimestamp, ControlJson::numberText(m_updateTimestamp));
    return json;
}
