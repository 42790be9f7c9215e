/*
 * Reads and writes the notices about a group and its members, all built on a group base that is
 * set up with the key "JID". A message constructor passes its record to
 * ControlJson::readFromMessage, which calls fromJson only when the minor type matches. Records
 * with fields of their own extend the base's clear, isEmpty, toJson and fromJson, so the group
 * part is handled in one place. Roles are ints in memory, with 0 for none, and group role words in
 * JSON.
 */
#include "model/control/GroupControlMessages.h"

#include "model/JsonRead.h"
#include "model/control/ControlJson.h"
#include "model/message/MessageKeys.h"
#include "model/message/Message.h"
#include "model/message/MessageMinorType.h"

namespace {
const QString JidKey = QStringLiteral("JID");
const QString RemovedUserIdKey = QStringLiteral("REMOVED_USER_ID");
const QString AddedByKey = QStringLiteral("ADDED_BY");
const QString ChangeUserIdKey = QStringLiteral("CHANGE_USER_ID");
}

GroupControlRecord::GroupControlRecord()
    : ScopedControlRecord(JidKey)
{
}

// The notices without fields of their own

GroupLeaveMessage::GroupLeaveMessage(const Message &message)
{
    // This record adds no fields, so the read fills just what the group base holds; the same goes
    // for the next two notices.
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupLeave);
}

GroupJoinByLinkMessage::GroupJoinByLinkMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupJoinByLink);
}

GroupMetaDataChangedMessage::GroupMetaDataChangedMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupChangeMetadata);
}

// GroupInvitationMessage

GroupInvitationMessage::GroupInvitationMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupInvitation);
}

void GroupInvitationMessage::clear()
{
    // The class name in front is needed: a plain clear() would call this override again without
    // end.
    GroupControlRecord::clear();
    m_userRole = 0;
}

bool GroupInvitationMessage::isEmpty() const
{
    // A role of 0 means none was read, and an invitation without a role is treated as empty even
    // if the group part is complete.
    return GroupControlRecord::isEmpty() || m_userRole == 0;
}

QJsonObject GroupInvitationMessage::toJson() const
{
    QJsonObject json = GroupControlRecord::toJson();
    json.insert(MessageKeys::kUserRole, ControlJson::groupRoleText(m_userRole));
    return json;
}

bool GroupInvitationMessage::fromJson(const QJsonObject &json)
{
    // The base's result can be dropped because isEmpty() below repeats the base's check. Returning
    // early on it would leave the role from an earlier read in place.
    GroupControlRecord::fromJson(json);
    setUserRole(json);
    return !isEmpty();
}

void GroupInvitationMessage::setUserRole(const QJsonObject &json)
{
    // Group roles and channel roles are both plain ints, so the compiler would not notice if
    // readMemberRole were used here; the two have separate word converters.
    m_userRole = ControlJson::readGroupRole(json, MessageKeys::kUserRole);
}

// GroupRemoveMessage

GroupRemoveMessage::GroupRemoveMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupRemove);
}

void GroupRemoveMessage::clear()
{
    GroupControlRecord::clear();
    m_removedUserId.clear();
}

bool GroupRemoveMessage::isEmpty() const
{
    // Without the removed user's id the notice does not say whom it is about, so the group part
    // alone is not enough.
    return GroupControlRecord::isEmpty() || m_removedUserId.isEmpty();
}

QJsonObject GroupRemoveMessage::toJson() const
{
    QJsonObject json = GroupControlRecord::toJson();
    json.insert(RemovedUserIdKey, m_removedUserId);
    return json;
}

bool GroupRemoveMessage::fromJson(const QJsonObject &json)
{
    GroupControlRecord::fromJson(json);
    setRemovedUserId(json);
    return !isEmpty();
}

void GroupRemoveMessage::setRemovedUserId(const QJsonObject &json)
{
    m_removedUserId = JsonRead::text(json, RemovedUserIdKey);
}

// GroupJoinMessage

GroupJoinMessage::GroupJoinMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupJoin);
}

void GroupJoinMessage::clear()
{
    GroupControlRecord::clear();
    m_addedBy.clear();
    m_userRole = 0;
}

bool GroupJoinMessage::isEmpty() const
{
    // Both the adder and the role are required: a join read without "ADDED_BY" keeps its role but
    // makes fromJson return false.
    return GroupControlRecord::isEmpty() || m_addedBy.isEmpty() || m_userRole == 0;
}

QJsonObject GroupJoinMessage::toJson() const
{
    QJsonObject json = GroupControlRecord::toJson();
    json.insert(AddedByKey, m_addedBy);
    // The role uses the same key as in an invitation, so both records must keep writing it with
    // the group role words.
    json.insert(MessageKeys::kUserRole, ControlJson::groupRoleText(m_userRole));
    return json;
}

bool GroupJoinMessage::fromJson(const QJsonObject &json)
{
    // The base part is read first, then each own field; isEmpty() has to come last since it tests
    // them all.
    GroupControlRecord::fromJson(json);
    setAddedBy(json);
    setUserRole(json);
    return !isEmpty();
}

void GroupJoinMessage::setAddedBy(const QJsonObject &json)
{
    m_addedBy = JsonRead::text(json, AddedByKey);
}

void GroupJoinMessage::setUserRole(const QJsonObject &json)
{
    m_userRole = ControlJson::readGroupRole(json, MessageKeys::kUserRole);
}

// GroupChangeRoleMessage

GroupChangeRoleMessage::GroupChangeRoleMessage(const Message &message)
{
    ControlJson::readFromMessage(*this, message, MessageMinorType::GroupChangeRole);
}

void GroupChangeRoleMessage::clear()
{
    GroupControlRecord::clear();
    m_changeUserId.clear();
    // Both roles go back to 0, which isEmpty() takes as missing, so a cleared record cannot pass
    // for a change between two roles.
    m_oldRole = 0;
    m_newRole = 0;
}

bool GroupChangeRoleMessage::isEmpty() const
{
    // A change needs both ends: with the old role read but the new role's key missing, m_newRole
    // is 0 and the record is empty. Equal old and new roles are not rejected here.
    return GroupControlRecord::isEmpty() || m_changeUserId.isEmpty() || m_oldRole == 0 || m_newRole == 0;
}

QJsonObject GroupChangeRoleMessage::toJson() const
{
    QJsonObject json = GroupControlRecord::toJson();
    json.insert(ChangeUserIdKey, m_changeUserId);
    json.insert(MessageKeys::kOldRole, ControlJson::groupRoleText(m_oldRole));
    json.insert(MessageKeys::kNewRole, ControlJson::groupRoleText(m_newRole));
    return json;
}

bool GroupChangeRoleMessage::fromJson(const QJsonObject &json)
{
    GroupControlRecord::fromJson(json);
    setChangeUserId(json);
    setOldRole(json);
    setNewRole(json);
    return !isEmpty();
}

void GroupChangeRoleMessage::setChangeUserId(const QJsonObject &json)
{
    m_changeUserId = JsonRead::text(json, ChangeUserIdKey);
}

void GroupChangeRoleMessage::setOldRole(const QJsonObject &json)
{
    // The old and new roles differ only in their key, so swapping the keys would reverse the
    // change without any error.
    m_oldRole = ControlJson::readGroupRole(json, MessageKeys::kOldRole);
}

void GroupChangeRoleMessage::setNewRole(const QJsonObject &json)
{
    m_newRole = ControlJson::readGroupRole(json, MessageKeys::kNewRole);
}
