/*
 * Adds one timestamp to the conversation id and type, which the base class reads, writes and
 * clears.
 */
#include "model/control/SelfSeenMessage.h"

#include "model/control/ControlJson.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString MsgTimestampKey = QStringLiteral("MSG_TIMESTAMP");
}

SelfSeenMessage::SelfSeenMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::SelfSeen);
}

void SelfSeenMessage::clear()
{
    clearConversation();
    m_msgTimestamp = 0;
}

bool SelfSeenMessage::isEmpty() const
{
    // The timestamp is not tested, so a record whose time is 0 still counts as filled.
    return conversationIsEmpty();
}

QJsonObject SelfSeenMessage::toJson() const
{
    QJsonObject json = conversationJson();
    // The time goes into the base's own object, so it sits beside the conversation keys and not in
    // a nested object.
    json.insert(MsgTimestampKey, ControlJson::numberText(m_msgTimestamp));
    return json;
}

bool SelfSeenMessage::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setMsgTimestamp(json);
    return !isEmpty();
}

void SelfSeenMessage::setMsgTimestamp(const QJsonObject &json)
{
    m_msgTimestamp = ControlJson::readNumber(json, MsgTimestampKey);
}
