/*
 * Converts the channel notices and the post edit between control messages, JSON and plain values.
 * Each message constructor hands its own minor type to ControlJson::readFromMessage, which does
 * the reading. The membership notices with roles extend the shared channel and user part by
 * calling the base version first and then handling their own fields, while the edit record stands
 * apart and does all of its own fields. In the records that define fromJson here, the result is
 * the opposite of isEmpty after all fields were read.
 */
#include "model/control/ChannelControlMessages.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString OriginalMessageIdKey = QStringLiteral("ORIGINAL_MESSAGE_ID");
const QString MessageContentKey = QStringLiteral("MESSAGE_CONTENT");
}

// The base class works with any scope; the key given here makes that scope the channel.
ChannelControlRecord::ChannelControlRecord()
    : ScopedControlRecord(MessageKeys::kChannelId)
{
}

// The notices without fields of their own

ChannelChangeMetadataMessage::ChannelChangeMetadataMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelChangeMetadata);
}

ChannelMembershipRemoveMessage::ChannelMembershipRemoveMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelMembershipRemove);
}

// ChannelMembershipAddMessage

ChannelMembershipAddMessage::ChannelMembershipAddMessage(const Message &message)
{
    // The members are initialised before this body runs, so the role is 0 unless the read sets it.
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelMembershipAdd);
}

void ChannelMembershipAddMessage::clear()
{
    ChannelControlRecord::clear();
    m_userRole = 0;
}

bool ChannelMembershipAddMessage::isEmpty() const
{
    // The base call must stay qualified: a plain isEmpty() would call this override again without
    // end. Role 0 stands for no role.
    return ChannelControlRecord::isEmpty() || m_userRole == 0;
}

QJsonObject ChannelMembershipAddMessage::toJson() const
{
    // The object starts with the base fields and the role is added to it, so a field added to the
    // base is written here too.
    QJsonObject json = ChannelControlRecord::toJson();
    json.insert(MessageKeys::kUserRole, ControlJson::memberRoleText(m_userRole));
    return json;
}

bool ChannelMembershipAddMessage::fromJson(const QJsonObject &json)
{
    // The base result is dropped on purpose of the final isEmpty, which tests the base fields
    // together with the role. The role is read even when the base part is incomplete, so no role
    // of an earlier read survives.
    ChannelControlRecord::fromJson(json);
    setUserRole(json);
    return !isEmpty();
}

void ChannelMembershipAddMessage::setUserRole(const QJsonObject &json)
{
    m_userRole = ControlJson::readMemberRole(json, MessageKeys::kUserRole);
}

// ChannelMembershipChangeRoleMessage

ChannelMembershipChangeRoleMessage::ChannelMembershipChangeRoleMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelMembershipChangeRole);
}

void ChannelMembershipChangeRoleMessage::clear()
{
    ChannelControlRecord::clear();
    m_oldRole = 0;
    m_newRole = 0;
}

bool ChannelMembershipChangeRoleMessage::isEmpty() const
{
    // One missing role is enough: an old role of 2 with a new role of 0 makes the whole notice
    // empty.
    return ChannelControlRecord::isEmpty() || m_oldRole == 0 || m_newRole == 0;
}

QJsonObject ChannelMembershipChangeRoleMessage::toJson() const
{
    QJsonObject json = ChannelControlRecord::toJson();
    json.insert(MessageKeys::kOldRole, ControlJson::memberRoleText(m_oldRole));
    json.insert(MessageKeys::kNewRole, ControlJson::memberRoleText(m_newRole));
    return json;
}

bool ChannelMembershipChangeRoleMessage::fromJson(const QJsonObject &json)
{
    ChannelControlRecord::fromJson(json);
    // Both roles are read before the test, so after a false result the record may still hold the
    // one that was readable.
    setOldRole(json);
    setNewRole(json);
    return !isEmpty();
}

void ChannelMembershipChangeRoleMessage::setOldRole(const QJsonObject &json)
{
    m_oldRole = ControlJson::readMemberRole(json, MessageKeys::kOldRole);
}

void ChannelMembershipChangeRoleMessage::setNewRole(const QJsonObject &json)
{
    m_newRole = ControlJson::readMemberRole(json, MessageKeys::kNewRole);
}

// ChannelEditMessage

ChannelEditMessage::ChannelEditMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::ChannelMessageEdited);
}

void ChannelEditMessage::clear()
{
    m_channelId.clear();
    m_originalMessageId.clear();
    m_messageContent.clear();
    m_updateTimestamp = 0;
}

bool ChannelEditMessage::isEmpty() const
{
    // Text and time don't count, so an edit that leaves a post without text is still a valid
    // record.
    return m_channelId.isEmpty() || m_originalMessageId.isEmpty();
}

QJsonObject ChannelEditMessage::toJson() const
{
    return QJsonObject{
        {MessageKeys::kChannelId, m_channelId},
        {OriginalMessageIdKey, m_originalMessageId},
        {MessageContentKey, m_messageContent},
        {MessageKeys::kUpdateTimestamp, ControlJson::numberText(m_updateTimestamp)},
    };
}

bool ChannelEditMessage::fromJson(const QJsonObject &json)
{
    // Each setter overwrites its field, and a missing text key empties the text instead of keeping
    // the earlier one.
    setChannelId(json);
    setOriginalMessageId(json);
    setMessageContent(json);
    setUpdateTimestamp(json);
    return !isEmpty();
}

void ChannelEditMessage::setChannelId(const QJsonObject &json)
{
    m_channelId = JsonRead::text(json, MessageKeys::kChannelId);
}

void ChannelEditMessage::setOriginalMessageId(const QJsonObject &json)
{
    m_originalMessageId = JsonRead::text(json, OriginalMessageIdKey);
}

void ChannelEditMessage::setMessageContent(const QJsonObject &json)
{
    m_messageContent = JsonRead::text(json, MessageContentKey);
}

void ChannelEditMessage::setUpdateTimestamp(const QJsonObject &json)
{
    m_updateTimestamp = ControlJson::readNumber(json, MessageKeys::kUpdateTimestamp);
}

bool ChannelEditMessage::isSameEdit(const ChannelEditMessage &other) const
{
    // Two notices with the same channel, post and text but times 1000 and 2000 count as one edit;
    // this is why it is a named test and not an equality operator.
    return m_channelId == other.m_channelId && m_originalMessageId == other.m_originalMessageId
           && m_messageContent == other.m_messageContent;
}
