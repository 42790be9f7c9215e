/*
 * Fills a read receipt from a received message, from JSON or from the values given to set. The
 * chat id comes from the message and not from its payload, so `from` has to be filled separately
 * when only JSON is read.
 */
#include "model/control/SeenMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/control/ControlKeys.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"
#include "runtime/ServerTime.h"

namespace {
const QString SeenTimeKey = QStringLiteral("SEEN_TIME_IN_GMT");
}

SeenMessage::SeenMessage(const Message &message)
{
    if (message.minorType() != MessageMinorType::Seen)
        return;
    // The payload does not hold the chat id, and without it the receipt would count as empty.
    m_from = message.from();
    fromJson(message.jsonObject());
}

void SeenMessage::clear()
{
    m_from.clear();
    m_messageIds.clear();
    m_secondaryMessageId.clear();
    m_seenTime = 0;
}

bool SeenMessage::isEmpty() const
{
    // The id list is not tested, so a receipt that names only the newest message is complete.
    return m_from.isEmpty() || m_secondaryMessageId.isEmpty();
}

QJsonObject SeenMessage::toJson() const
{
    QJsonObject json{
        {ControlKeys::SecondaryMessageId, m_secondaryMessageId},
        {SeenTimeKey, ControlJson::numberText(m_seenTime)},
    };
    if (!m_messageIds.isEmpty())
        json.insert(MessageKeys::kMessageIds, ControlJson::joinIds(m_messageIds, true));
    return json;
}

bool SeenMessage::fromJson(const QJsonObject &json)
{
    setMessageIds(json);
    setSecondaryMessageId(json);
    setSeenTime(json);
    // Depends on `from` too: on a fresh record this is false even when the JSON held every key, so
    // set `from` first if the result matters.
    return !isEmpty();
}

void SeenMessage::setMessageIds(const QJsonObject &json)
{
    m_messageIds = ControlJson::splitIds(JsonRead::text(json, MessageKeys::kMessageIds));
}

void SeenMessage::setSecondaryMessageId(const QJsonObject &json)
{
    m_secondaryMessageId = JsonRead::text(json, ControlKeys::SecondaryMessageId);
}

void SeenMessage::setSeenTime(const QJsonObject &json)
{
    m_seenTime = ControlJson::readNumber(json, SeenTimeKey);
}

void SeenMessage::set(const QString &from, const QString &secondaryMessageId, const QStringList &messageIds)
{
    m_from = from;
    m_secondaryMessageId = secondaryMessageId;
    m_messageIds = messageIds;
    // The time is taken at this call, so a receipt built early and sent late carries the earlier
    // time.
    m_seenTime = ServerTime::currentMSecsSinceEpoch();
}
