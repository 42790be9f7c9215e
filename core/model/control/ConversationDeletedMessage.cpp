#include "model/control/ConversationDeletedMessage.h"

#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"

void ConversationDeletedMessage::clear()
{
    clearConversation();
    m_updateTimestamp = 0;
}

bool ConversationDeletedMessage::isEmpty() const
{
    return conversationIsEmpty();
}

QJsonObject ConversationDeletedMessage::toJson() const
{
    QJsonObject json = conversationJson();
    json.insert(MessageKeys::kUpdateTimestamp, ControlJson::numberText(m_updateTimestamp));
    return json;
}

bool ConversationDeletedMessage::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setUpdateTimestamp(json);
    return !isEmpty();
}

void ConversationDeletedMessage::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}
