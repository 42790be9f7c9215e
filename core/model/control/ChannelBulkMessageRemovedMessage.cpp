/*
 * Converts a bulk removal of channel posts between a control message, its JSON form and a value
 * with a channel id and a set of post ids. The constructor and fromJson fill it, and because
 * fromJson reports success for an incomplete record too, isEmpty is the test for a usable one.
 */
#include "model/control/ChannelBulkMessageRemovedMessage.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

ChannelBulkMessageRemovedMessage::ChannelBulkMessageRemovedMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelBulkMessageRemoved);
}

void ChannelBulkMessageRemovedMessage::clear()
{
    m_channelId.clear();
    m_messageIds.clear();
}

bool ChannelBulkMessageRemovedMessage::isEmpty() const
{
    return m_messageIds.isEmpty() || m_channelId.isEmpty();
}

QJsonObject ChannelBulkMessageRemovedMessage::toJson() const
{
    return QJsonObject{
        {MessageKeys::kChannelId, m_channelId},
        {MessageKeys::kMessageIds, ControlJson::joinIdSet(m_messageIds, false)},
    };
}

bool ChannelBulkMessageRemovedMessage::fromJson(const QJsonObject &json)
{
    // Both setters replace the old value, so reading into a used record doesn't merge; a missing
    // channel key leaves the channel id empty.
    setChannelId(json);
    setMessageIds(json);
    return true;
}

void ChannelBulkMessageRemovedMessage::setChannelId(const QJsonObject &json)
{
    m_channelId = JsonRead::text(json, MessageKeys::kChannelId);
}

QStringList ChannelBulkMessageRemovedMessage::messageIds() const
{
    // The order is that of the hash set and carries no meaning; sort the list where a stable order
    // matters.
    return QStringList(m_messageIds.cbegin(), m_messageIds.cend());
}

void ChannelBulkMessageRemovedMessage::setMessageIds(const QJsonObject &json)
{
    m_messageIds = ControlJson::readIdSet(json, MessageKeys::kMessageIds);
}

bool ChannelBulkMessageRemovedMessage::operator==(const ChannelBulkMessageRemovedMessage &other) const
{
    return m_channelId == other.m_channelId && m_messageIds == other.m_messageIds;
}
