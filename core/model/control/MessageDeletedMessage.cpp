/*
 * Turns a deletion notice into JSON and back, and works out which chat it belongs to. The base
 * class handles the conversation fields, while the ids, the flag and the time are handled here.
 * Reading runs each setter over the same object and then reports through isEmpty, so a notice
 * without ids gives false although its other fields may be filled.
 */
#include "model/control/MessageDeletedMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/conversation/ConversationType.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"
#include "runtime/Globals.h"

namespace {
const QString DeleteInReceiverKey = QStringLiteral("DELETE_IN_RECEIVER");
const QString DeleteTimestampKey = QStringLiteral("DELETE_TIMESTAMP");
const QString TrueWord = QStringLiteral("TRUE");
const QString FalseWord = QStringLiteral("FALSE");
}

MessageDeletedMessage::MessageDeletedMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::MessageDeleted);
}

QString MessageDeletedMessage::managersChatId(const QString &sender) const
{
    // For the user "ann", a notice from "bob" names "ann", so the sender "bob" is returned. A
    // notice from another device of "ann" names "bob" already, and that id is returned unchanged.
    switch (conversationType()) {
    case ConversationType::User:
        // From the partner the notice names the conversation by the user's own name;
        // from one of the user's own devices it names the partner.
        return conversationId() == Globals::userName() ? sender : conversationId();
    case ConversationType::Group:
        return conversationId();
    default:
        return QString();
    }
}

void MessageDeletedMessage::clear()
{
    clearConversation();
    m_messageIds.clear();
    m_deleteInReceiver = false;
    m_deleteTimestamp = 0;
}

bool MessageDeletedMessage::isEmpty() const
{
    // Neither the flag nor the time is tested, so a notice without a time still counts.
    return conversationIsEmpty() || m_messageIds.isEmpty();
}

QJsonObject MessageDeletedMessage::toJson() const
{
    QJsonObject json = conversationJson();
    json.insert(MessageKeys::kMessageIds, ControlJson::joinIdSet(m_messageIds, true));
    json.insert(DeleteInReceiverKey, m_deleteInReceiver ? TrueWord : FalseWord);
    json.insert(DeleteTimestampKey, ControlJson::numberText(m_deleteTimestamp));
    return json;
}

bool MessageDeletedMessage::fromJson(const QJsonObject &json)
{
    readConversation(json);
    setMessageIds(json);
    setDeleteInReceiver(json);
    setDeleteTimestamp(json);
    return !isEmpty();
}

void MessageDeletedMessage::setMessageIds(const QJsonObject &json)
{
    // The ids are kept as a set, so an id listed twice is held once.
    m_messageIds = ControlJson::readIdSet(json, MessageKeys::kMessageIds);
}

void MessageDeletedMessage::setDeleteInReceiver(const QJsonObject &json)
{
    // Overwrites the flag either way: when the word does not match, a flag set earlier is turned
    // off.
    m_deleteInReceiver = JsonRead::isWord(json, DeleteInReceiverKey, TrueWord);
}

void MessageDeletedMessage::setDeleteTimestamp(const QJsonObject &json)
{
    m_deleteTimestamp = ControlJson::readNumber(json, DeleteTimestampKey);
}
