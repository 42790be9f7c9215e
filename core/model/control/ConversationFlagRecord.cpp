/*
 * Implements the on/off switch once for records that differ only in key, words and time rule,
 * which it takes from their FlagSpec. The spec is held by pointer and copied as a pointer, so it
 * must outlive the record and its copies.
 */
#include "model/control/ConversationFlagRecord.h"

#include "model/JsonRead.h"

void ConversationFlagRecord::clear()
{
    clearUpdate();
    m_flag = false;
}

bool ConversationFlagRecord::isEmpty() const
{
    return conversationIsEmpty() || (m_spec->timeRequired && updateTimestamp() == 0);
}

QJsonObject ConversationFlagRecord::toJson() const
{
    QJsonObject json = updateJson();
    json.insert(m_spec->key, m_flag ? m_spec->onWord : m_spec->offWord);
    return json;
}

bool ConversationFlagRecord::fromJson(const QJsonObject &json)
{
    readUpdate(json);
    setFlag(json);
    return !isEmpty();
}

void ConversationFlagRecord::setFlag(const QJsonObject &json)
{
    m_flag = JsonRead::isWord(json, m_spec->key, m_spec->onWord);
}
