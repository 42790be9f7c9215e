#include "model/control/ConversationFlagRecord.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"

void ConversationFlagRecord::clear()
{
    clearConversation();
    m_flag = false;
    m_updateTimestamp = 0;
}

bool ConversationFlagRecord::isEmpty() const
{
    return conversationIsEmpty() || (m_spec->timeRequired && m_updateTimestamp == 0);
}

QJsonObject ConversationFlagRecord::toJson() const
{
    QJsonObject json = conversationJson();
    json.insert(m_spec->key, m_flag ? m_spec->onWord : m_spec->offWord);
    json.insert(MessageKeys::kUpdateTimestamp, ControlJson::numberText(m_updateTimestamp));
    return json;
}

bool ConversationFlagRecord::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setFlag(json);
    setUpdateTimestamp(json);
    return !isEmpty();
}

void ConversationFlagRecord::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}

void ConversationFlagRecord::setFlag(const QJsonObject &json)
{
    m_flag = JsonRead::isWord(json, m_spec->key, m_spec->onWord);
}
