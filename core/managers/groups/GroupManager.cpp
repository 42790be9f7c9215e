/*
 * Keeps the user's private groups as a table of live Group objects backed by a key/value store,
 * and changes both on web-API answers and on control messages from the groups' rooms. A group's
 * record from the server goes to the store first and to the table after it, so a failed write
 * leaves the table as it was. What a room says about membership is checked against the known
 * members; what they cannot settle is held until the server's member list comes, or asked of the
 * server. Results that name only their procedure are matched to requests by first-in, first-out
 * queues, so the order of requests matters. Requests for history pages from the chat window share
 * one queue across groups.
 */
#include "managers/groups/GroupManager.h"

#include "managers/groups/Group.h"
#include "model/control/GroupControlMessages.h"
#include "model/control/MessageDeletedMessage.h"
#include "model/control/RemoveForwardTagMessage.h"
#include "model/conversation/ConversationType.h"
#include "model/conversation/MessageReply.h"
#include "model/entity/MemberRole.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageKeys.h"
#include "model/message/MessageMinorType.h"
#include "model/message/MessagePair.h"
#include "platform/Logger.h"
#include "runtime/Globals.h"
#include "runtime/IdLists.h"
#include "runtime/JsonText.h"
#include "runtime/MainSettings.h"
#include "runtime/ServerTime.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// The store's key layout: one key holds the list of group ids, a group's record lies under its
// bare id, and its members under the prefix plus the id. Changing any of these strings cuts the
// code off from data already on the device.
const QString kDatabaseName = QStringLiteral("groupsDatabase");
const QString kPrivateGroupsKey = QStringLiteral("PrivateGroups");
const QString kMembersPrefix = QStringLiteral("MEMBERS_");
const QString kGroupIdPrefix = QStringLiteral("pri_");
// An id containing this character would come back from the store as two ids.
const QChar kListSeparator = QLatin1Char(',');

// Both ends count, so the range rests on the order of the enumerators: a new minor type placed
// between two notices becomes part of it.
bool inMinorRange(const Message &message, int first, int last)
{
    return message.minorType() >= first && message.minorType() <= last;
}

// The messages a group store keeps: the members' messages and the room's notices.
bool isStoredGroupMessage(const Message &message)
{
    // A group chat message is kept whatever its minor type; the range below applies to control
    // messages alone.
    if (message.majorType() == MessageMajorType::GroupChat)
        return true;
    return message.majorType() == MessageMajorType::ControlMessage
        && inMinorRange(message, MessageMinorType::GroupLeave, MessageMinorType::GroupCreated);
}

// The notices of who joined, left or was removed, of roles, the group's data and its
// creation: kept in the group's history.
bool isMembershipNotice(const Message &message)
{
    // The same range as in isStoredGroupMessage, so a notice checked for its author is also one
    // the store takes. The two have to change together.
    return message.majorType() == MessageMajorType::ControlMessage
        && inMinorRange(message, MessageMinorType::GroupLeave, MessageMinorType::GroupCreated);
}

// The device's clock, used both when an author is refused and when that refusal is looked up, so
// the two times are comparable. Group ids use the server's time instead.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The control messages this manager acts on.
bool isGroupNotice(const Message &message)
{
    using namespace MessageMinorType;
    // Both processControlMessage and processSentControlMessage pass through this test first: a
    // minor type missing here never reaches its case in changeGroupDataOnControlMessage.
    if (message.majorType() != MessageMajorType::ControlMessage)
        return false;
    const int minor = message.minorType();
    return inMinorRange(message, GroupInvitation, GroupCreated) || minor == EditMessage || minor == MessageDeleted
        || minor == RmForwardTag;
}

// Builds the "Members" value of a request. `first` becomes an administrator and the others share
// one role: "ann" with {"bob"} and the member role gives ann as administrator, then bob as member.
// An empty `first` adds no entry, which is how startMembers uses it.
QJsonArray memberArray(const QString &first, const QStringList &others, int othersRole)
{
    QJsonArray members;
    const auto add = [&members](const QString &name, int role) {
        members.append(QJsonObject{{ApiKeys::Username, name}, {ApiKeys::Role, groupRoleToString(role)}});
    };
    if (!first.isEmpty())
        add(first, MemberRole::Admin);
    for (const QString &name : others)
        add(name, othersRole);
    return members;
}

// Shared by creating and editing a group, so a field added here goes out with both requests.
QHash<QString, QJsonValue> groupDataInputs(const GroupInfo &info)
{
    return {{ApiKeys::GroupJID, info.groupJID()},
            {ApiKeys::GroupName, info.groupName()},
            {ApiKeys::Description, info.description()},
            {ApiKeys::GroupAvatarURL, info.groupAvatarURL()},
            {ApiKeys::GroupAvatarThumbnailURL, info.groupAvatarThumbnailURL()}};
}

} // namespace

GroupManager::GroupManager(QObject *parent)
    : StoredManager(kDatabaseName, parent)
{
    GroupApiHandler *h = &m_handler;
    // The handler is a member object, not one on the heap. As a child it follows the manager to
    // another thread, and since members are destroyed before the QObject base, it has left the
    // child list by the time children are deleted.
    h->setParent(this);
    forwardStart(h);
    // Two answers carry a group's record: this one ends in updateGroup, which ignores a group not
    // in the table, while groupDataToAddReceived ends in storeGroupToAdd, which may add one.
    connect(h, &GroupApiHandler::groupDataReceived, this, &GroupManager::apiGroupDataReceived);
    connect(h, &GroupApiHandler::groupDataToAddReceived, this, &GroupManager::apiGroupDataToAddReceived);
    connect(h, &GroupApiHandler::groupMembersInfoReceived, this, &GroupManager::apiGroupMembersInfoReceived);
    connect(h, &GroupApiHandler::groupArchiveReceived, this, &GroupManager::apiGroupArchiveReceived);
    connect(h, &GroupApiHandler::groupJoinedByLink, this, &GroupManager::apiGroupJoinByLinked);
    connect(h, &GroupApiHandler::groupOpenProfile, this, &GroupManager::apiGroupOpenProfile);
    connect(h, &GroupApiHandler::groupLeaveReceived, this, &GroupManager::apiGroupLeaveReceived);
}

// Null for a group not in the table. A group marked removed still has its object, so its history
// stays readable.
ChatOwner *GroupManager::historyOf(const QString &groupId) const
{
    return group(groupId);
}

// ---- Store ----

QStringList GroupManager::readPrivateGroups() const
{
    // A missing key reads as an empty list. Empty parts are skipped because splitting an empty
    // text would otherwise give one empty id. Repeated ids are returned as stored.
    QString text;
    if (!database().getString(kPrivateGroupsKey, text))
        return {};
    return text.split(kListSeparator, Qt::SkipEmptyParts);
}

bool GroupManager::writePrivateGroups(const QStringList &jids)
{
    // Opened on demand, so a write also works before startLoading has run.
    if (!database().isOpened())
        openDatabase();
    return database().putString(kPrivateGroupsKey, jids.join(kListSeparator));
}

bool GroupManager::addToPrivateGroups(const QString &jid)
{
    return addToPrivateGroups(QStringList{jid});
}

// Adds what the list lacks with a single write. With "a,b" stored, adding b and c writes "a,b,c";
// adding b alone writes nothing and still returns true, so true means the ids are listed, not that
// something changed.
bool GroupManager::addToPrivateGroups(const QStringList &jids)
{
    QStringList listed = readPrivateGroups();
    return IdLists::appendMissing(&listed, jids) == 0 || writePrivateGroups(listed);
}

bool GroupManager::removeFromPrivateGroups(const QString &jid)
{
    QStringList jids = readPrivateGroups();
    // An id that is not listed counts as success, so removeGroup goes on to delete the keys and
    // the object.
    if (!jids.removeOne(jid))
        return true;
    return writePrivateGroups(jids);
}

bool GroupManager::writeGroupInfo(const GroupInfo &info)
{
    // Refusing an empty record also stops the callers: saveGroup returns false and updateGroup
    // leaves the table alone.
    if (info.isEmpty())
        return false;
    if (!database().isOpened())
        openDatabase();
    // This is the device's own form of the record, read back with fromDBJson in readGroupInfo; the
    // server's form goes through fromJson. A field that must survive a restart has to be in the DB
    // form.
    return database().putString(info.groupJID(), jsonValueToCompactString(info.toDBJson()));
}

bool GroupManager::readGroupInfo(const QString &jid, GroupInfo *out) const
{
    QString text;
    if (!database().getString(jid, text))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    GroupInfo info;
    // The id inside the record has to equal the key it was read from, otherwise the group would
    // enter the table under another id than the stored list names. On any failure `out` stays
    // untouched.
    if (!document.isObject() || !info.fromDBJson(document.object()) || info.groupJID() != jid)
        return false;
    *out = info;
    return true;
}

// Stores the array membersToJson gives, the form loadGroupMembers hands to setMembersFromJson
// after a restart.
void GroupManager::writeGroupMembers(const QString &jid, const QJsonArray &members)
{
    database().putString(kMembersPrefix + jid, jsonValueToCompactString(members));
}

void GroupManager::loadGroupMembers(const QString &jid)
{
    QString text;
    // The group must be in the table already, since its object receives the members; loadGroup
    // therefore adds the group first.
    Group *known = group(jid);
    if (!known || !database().getString(kMembersPrefix + jid, text))
        return;
    // Broken text gives a null document, which is no array, so the member table stays as it is.
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray())
        known->setMembersFromJson(document.array());
}

bool GroupManager::saveGroup(const GroupInfo &info)
{
    // The id is listed before the record is written, and a failure stops the chain. A listed id
    // without a record is skipped on loading with a warning, while a record without a listed id
    // would never be loaded.
    return !info.isEmpty() && addToPrivateGroups(info.groupJID()) && writeGroupInfo(info);
}

// ---- Table ----

void GroupManager::startLoading()
{
    // Makes the next xmppChatClientConnected count as the first one, which asks for no user list.
    m_firstConnection = true;
    // The store has to be open before the groups are read, and the signal comes last so that its
    // receivers find the table filled.
    openDatabase();
    loadAllGroups();
    emit loadingFinished();
}

void GroupManager::loadAllGroups()
{
    const QStringList jids = readPrivateGroups();
    for (const QString &jid : jids) {
        // A list written twice names a group twice: it has one object and one store.
        if (containsGroup(jid))
            continue;
        loadGroup(jid);
    }
}

void GroupManager::loadGroup(const QString &jid)
{
    GroupInfo info;
    // An unreadable record costs only its own group: the id stays in the stored list, and a later
    // record from the server can fill it.
    if (!readGroupInfo(jid, &info)) {
        KLOG(Logger::Warning, QStringLiteral("unreadable group record skipped"));
        return;
    }
    // The order matters: loadGroupMembers looks the group up in the table.
    addGroupToTable(info);
    loadGroupMembers(jid);
}

void GroupManager::addGroupToTable(const GroupInfo &info)
{
    // A known group keeps its object, and with it its members and messages; only the record is
    // replaced, local flags included.
    if (Group *known = group(info.groupJID())) {
        known->setInfo(info);
        return;
    }
    // The manager is the parent, so groups still in the table at the end are deleted with it;
    // removeGroupFromHash deletes one earlier.
    auto *added = new Group(this);
    added->setInfo(info);
    m_groups.insert(info.groupJID(), added);
    added->initChat();
    connect(added, &ChatOwner::messageEdited, this, &GroupManager::messageEdited);
    // Room records that came before the group's record wait for its member list.
    if (m_held.isHolding(info.groupJID()))
        askMemberList(info.groupJID());
}

bool GroupManager::isMemberOfAnyGroup(const QString &userName) const
{
    // A group marked removed does not count, though its members stay in memory. Without groups the
    // answer is false.
    return std::any_of(m_groups.cbegin(), m_groups.cend(),
                       [&userName](const Group *known) { return !known->removed() && known->hasMember(userName); });
}

bool GroupManager::findGroupInfo(const QString &jid, GroupInfo *out) const
{
    const Group *known = group(jid);
    // A null `out` gives false even for a known group.
    if (!known || !out)
        return false;
    *out = known->info();
    return true;
}

// A copy of the records at this moment, groups marked removed included.
QHash<QString, GroupInfo> GroupManager::conversationGroupInfos() const
{
    QHash<QString, GroupInfo> infos;
    for (const Group *each : m_groups)
        infos.insert(each->groupJID(), each->info());
    return infos;
}

void GroupManager::joinXmppRooms()
{
    emit setXmppRooms(m_groups.keys());
}

// Puts a record into the table without writing it; callers write it first. With `notify` false the
// table changes silently, and a group waiting to be selected keeps waiting.
void GroupManager::insertOrUpdateGroup(GroupInfo info, bool notify)
{
    const QString jid = info.groupJID();
    if (Group *known = group(jid)) {
        // The flags this device keeps are not the server's to set, so the live record's flags win
        // over those in `info`. To change such a flag, the live group has to be changed before
        // this call.
        info.copyLocalFlags(known->info());
        known->setInfo(info);
        if (notify)
            emit groupUpdated(info);
        return;
    }
    addGroupToTable(info);
    if (notify) {
        // A group the user has just created or joined by link is announced with the signal that
        // also selects it. Clearing the id makes that happen once.
        if (!m_pendingSelection.isEmpty() && jid == m_pendingSelection) {
            m_pendingSelection.clear();
            emit groupAddedAndSelect(info);
        } else {
            emit groupAdded(info);
        }
    }
    // A new group has no messages here yet, so a first page is asked with no message to start
    // from. Known groups returned above. The request goes straight to the handler, not through
    // m_pages.
    m_handler.startGroupArchive(jid, QString(), ServerPageSize);
}

// For a record that may bring a new group. Clearing the removed flag here affects the stored copy;
// insertOrUpdateGroup takes the flags of the live group again, so callers clear that one
// themselves, before asking (apiGroupJoinByLinked) or afterwards (apiGroupDataToAddReceived).
void GroupManager::storeGroupToAdd(GroupInfo info, bool notify)
{
    if (const Group *known = group(info.groupJID())) {
        info.copyLocalFlags(known->info());
        info.setRemoved(false);
    }
    // Nothing enters the table unless both the list and the record were written, so the table
    // holds no new group that a restart would lose.
    if (saveGroup(info))
        insertOrUpdateGroup(info, notify);
}

void GroupManager::updateGroup(const GroupInfo &info, bool notify)
{
    // An answer that comes after its group was deleted must not bring the group back.
    if (!containsGroup(info.groupJID()))
        return;
    if (writeGroupInfo(info))
        insertOrUpdateGroup(info, notify);
}

void GroupManager::announceInvitedGroup(const GroupInfo &info)
{
    // Announces only the group confirmMembership waits for. The empty test comes first because an
    // empty waiting id would equal the id of an empty record.
    if (m_pendingInvitation.isEmpty() || m_pendingInvitation != info.groupJID())
        return;
    emit setConversationUnreadCountTo1(info.groupJID());
    // The setting silences the notification alone; the unread count is set either way.
    if (Globals::mainSettings().notificationsEnabled())
        emit commandResponse(CMD_GroupAdded, QVariant::fromValue(info));
    m_pendingInvitation.clear();
}

void GroupManager::setRemovedFlag(const QString &jid, bool removed)
{
    Group *known = group(jid);
    if (!known)
        return;
    // The live group gets the flag first because updateGroup ends in copyLocalFlags, which would
    // bring the old value back.
    GroupInfo info = known->info();
    info.setRemoved(removed);
    known->setInfo(info);
    // The record is written with the flag; the live group keeps it through the update.
    updateGroup(info, true);
}

// The soft way out: the room is left, but the group, its members and its history stay on the
// device. removeGroup is the one that deletes them.
void GroupManager::markGroupRemoved(const QString &jid)
{
    if (!containsGroup(jid))
        return;
    setRemovedFlag(jid, true);
    emit removeXmppRoom(jid);
}

// The reverse of markGroupRemoved, harmless to call for a group not in the table. It emits
// groupUpdated after a successful write even when the flag was clear already.
void GroupManager::restoreGroup(const QString &jid)
{
    if (!containsGroup(jid))
        return;
    setRemovedFlag(jid, false);
    emit setXmppRooms({jid});
}

// Deletes the group from the device. The list entry goes first: if that write fails, the record,
// the members and the object all stay. With `leaveRoom` false the room connection is not told.
void GroupManager::removeGroup(const QString &jid, bool leaveRoom)
{
    // Records waiting for this group's member list have nothing left to be released into.
    m_held.forget(jid);
    if (!removeFromPrivateGroups(jid))
        return;
    database().removeKey(jid);
    database().removeKey(kMembersPrefix + jid);
    removeGroupFromHash(jid);
    if (leaveRoom)
        emit removeXmppRoom(jid);
    // Comes after the table has let go of the group, so a receiver that looks it up finds none.
    emit groupRemoved(jid);
}

void GroupManager::removeGroupFromHash(const QString &jid)
{
    // Taken from the table at once but deleted by the event loop, so code further up the stack
    // that still holds the pointer can finish with it.
    Group *gone = m_groups.take(jid);
    if (!gone)
        return;
    gone->removeChat();
    gone->deleteLater();
}

// Results of creations and of data changes that arrive afterwards find their queues empty and are
// dropped.
void GroupManager::forgetPending()
{
    m_pendingGroupData.clear();
    m_pendingCreates.clear();
    m_pendingMembership.clear();
    m_pages.clear();
    m_userListGroups.clear();
    m_pendingSelection.clear();
    m_pendingInvitation.clear();
    m_membershipClaims.clear();
    m_removalClaims.clear();
    m_held.clear();
    m_confirmedNotices.clear();
}

void GroupManager::removeAllDbs()
{
    // A copy of the keys, since removeGroup takes entries out of the table while the loop runs.
    // The base class clears the store last, after the single keys have been removed from it.
    const QStringList jids = m_groups.keys();
    for (const QString &jid : jids)
        removeGroup(jid, false);
    StoredManager::removeAllDbs();
}

void GroupManager::knockStart()
{
    removeAllDbs();
    // Nothing may wait on a request whose group and store the reset just removed.
    forgetPending();
    // Comes last, so receivers find the groups gone and nothing of theirs in the waiting queues
    // cleared above.
    emit knockFinished();
}

void GroupManager::xmppChatClientConnected(qlonglong lastTimeConnected)
{
    Q_UNUSED(lastTimeConnected);
    // The first connection after loading only clears the flag. A later one asks for the user list
    // again, which brings in changes to the groups made while the device was offline.
    if (m_firstConnection)
        m_firstConnection = false;
    else
        startUserList();
    m_handler.clearArchiveReplacements();
}

// ---- "User List" ----

void GroupManager::startUserList()
{
    // The answer comes back through processReply, which hands it to processUserList.
    emit start(ApiProcedure::UserList, {});
}

void GroupManager::processUserList(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(ApiKeys::PrivateGroups);
    // A missing list returns quietly and one of the wrong type is reported; in both cases the
    // groups stay as they are.
    if (!list.isArray()) {
        // Read as an empty list, a malformed one would mark every group removed.
        if (!list.isUndefined())
            ApiTrace::rejectedRecord(ApiProcedure::UserList, "PrivateGroups");
        return;
    }
    QList<GroupInfo> serverGroups;
    const QJsonArray entries = list.toArray();
    for (const QJsonValue &entry : entries) {
        GroupInfo info;
        if (!entry.isObject() || !info.fromJson(entry.toObject())) {
            ApiTrace::rejectedRecord(ApiProcedure::UserList, "GroupInfo");
            continue;
        }
        serverGroups << info;
    }
    m_userListGroups.clear();
    QStringList jids;
    // Only ids are collected here; a record that is empty adds none, and writeGroupInfo refuses it
    // again below.
    for (const GroupInfo &info : qAsConst(serverGroups)) {
        if (!info.isEmpty())
            jids << info.groupJID();
    }
    // The list is read and written once for the whole reply: per group, a list of thousands
    // made signing in quadratic.
    const bool listed = addToPrivateGroups(jids);
    for (const GroupInfo &info : qAsConst(serverGroups)) {
        m_userListGroups.insert(info.groupJID(), info);
        // Comes before the record is put in the table, because insertOrUpdateGroup keeps the live
        // flags: a group the server lists again must have lost its removed flag by then. A new
        // group is not in the table yet and is passed over.
        restoreGroup(info.groupJID());
        // Without notice for each group: userListGroupInfosReady reports the whole reply at the
        // end.
        if (listed && writeGroupInfo(info))
            insertOrUpdateGroup(info, false);
    }
    // Has to come before analyzeRemovedGroups, which adds the removed groups to the same map;
    // afterwards their rooms would be joined too.
    emit setXmppRooms(m_userListGroups.keys());
    analyzeRemovedGroups(serverGroups);
    emit userListGroupInfosReady(m_userListGroups);
}

void GroupManager::analyzeRemovedGroups(const QList<GroupInfo> &serverGroups)
{
    // Removed is what the store lists and the server does not: with a, b and c stored and a and c
    // sent, b is marked. The server's own groups were added to the store just before, so they
    // cancel out.
    const QStringList stored = readPrivateGroups();
    QSet<QString> removed(stored.cbegin(), stored.cend());
    for (const GroupInfo &info : serverGroups)
        removed.remove(info.groupJID());
    for (const QString &jid : qAsConst(removed)) {
        markGroupRemoved(jid);
        // Read again after the marking, so the copy in the map carries the removed flag.
        if (const Group *known = group(jid))
            m_userListGroups.insert(jid, known->info());
    }
}

// ---- Commands ----

void GroupManager::processCommand(Command command, QVariant inputs)
{
    // The commands handled here all carry a group id as their input.
    const QString jid = inputs.toString();
    switch (command) {
    case CMD_GroupGetData:
        m_handler.startGroupData(jid);
        break;
    case CMD_GroupMembersInfo:
        askMemberList(jid);
        break;
    case CMD_GroupOpenProfile:
        requestGroupProfile(jid);
        break;
    case CMD_GroupClearHistory:
        // Deletes the whole group and leaves its room; removeHistory is the one that empties a
        // group and keeps it.
        removeGroup(jid, true);
        break;
    default:
        break;
    }
}

void GroupManager::processReply(ApiProcedure::Type procedure, QJsonObject managerInput)
{
    // The user list changes the table and the store as a whole, so it is read here; other replies
    // are read by the handler, which answers through the signals connected in the constructor.
    if (procedure == ApiProcedure::UserList)
        processUserList(managerInput);
    else
        m_handler.processReply(procedure, managerInput);
}

// Takes the outcome of a call apart from its data. The code names no group, so the oldest waiting
// entry is taken as the one answered: after creating A and then B, the first result belongs to A.
void GroupManager::result(ApiProcedure::Type pro, int resultCode)
{
    switch (pro) {
    case ApiProcedure::GroupCreate:
        if (m_pendingCreates.isEmpty())
            return;
        if (resultCode == ApiResultCode::Success) {
            const QString jid = m_pendingCreates.takeFirst();
            // The creator lands in the new group once its record arrives.
            m_pendingSelection = jid;
            // The new group is not in the table yet: it is added when the record asked for on the
            // next line arrives, and groupCreated does not wait for that.
            emit setXmppRoom(jid);
            m_handler.startGroupDataAndAdd(jid);
            emit groupCreated(jid);
        } else {
            // A failed creation must give up its entry too, or the next result would be matched to
            // the wrong group.
            m_pendingCreates.removeFirst();
        }
        break;
    case ApiProcedure::GroupAddMember:
    case ApiProcedure::GroupRemoveMember:
    case ApiProcedure::GroupChangeRole:
        answerMembershipResult(pro, resultCode);
        break;
    case ApiProcedure::GroupChangeData:
        processChangeGroupDataResult(resultCode);
        break;
    default:
        m_handler.result(pro, resultCode);
        break;
    }
}

void GroupManager::createGroup(const QString &name, const QString &description, const QString &avatarUrl,
                               const QString &avatarThumbnailUrl, const QStringList &memberIds)
{
    if (name.isEmpty())
        return;
    const QString user = Globals::userName();
    // For user "ann" at server time 1700000000000 the id is "pri_ann_1700000000000". The user name
    // keeps ids of different users apart, the millisecond those of one user.
    const QString jid = kGroupIdPrefix + user + QLatin1Char('_') + QString::number(ServerTime::currentMSecsSinceEpoch());
    GroupInfo info;
    info.setGroupJID(jid);
    info.setGroupName(name);
    info.setDescription(description);
    info.setGroupAvatarURL(avatarUrl);
    info.setGroupAvatarThumbnailURL(avatarThumbnailUrl);
    QHash<QString, QJsonValue> inputs = groupDataInputs(info);
    // The given texts as they are: the record's getters would rewrite the avatar addresses.
    inputs.insert(ApiKeys::GroupAvatarURL, avatarUrl);
    inputs.insert(ApiKeys::GroupAvatarThumbnailURL, avatarThumbnailUrl);
    // The creator goes first and so becomes an administrator; the invited ones start as plain
    // members.
    inputs.insert(ApiKeys::Members, memberArray(user, memberIds, MemberRole::Member));
    // Queued before the request is emitted, so an answer delivered during the emit would already
    // find its entry.
    m_pendingCreates << jid;
    emit start(ApiProcedure::GroupCreate, inputs);
}

void GroupManager::startMembers(ApiProcedure::Type procedure, const QString &groupId, const QStringList &memberIds,
                                int role, Command answer)
{
    // Each procedure has its own queue of owed answers, so an addition and a role change under way
    // together do not take each other's results.
    m_pendingMembership[procedure] << answer;
    emit start(procedure, {{ApiKeys::GroupJID, groupId}, {ApiKeys::Members, memberArray(QString(), memberIds, role)}});
}

void GroupManager::addMembers(const QString &groupId, const QStringList &memberIds)
{
    startMembers(ApiProcedure::GroupAddMember, groupId, memberIds, MemberRole::Member, CMD_GroupAddMember);
}

void GroupManager::addAdmins(const QString &groupId, const QStringList &memberIds)
{
    // The interface waits for the member answer in both cases.
    startMembers(ApiProcedure::GroupAddMember, groupId, memberIds, MemberRole::Admin, CMD_GroupAddMember);
}

// Names one member in fields of its own, not in an array, and so does not go through startMembers.
// Success changes nothing in the member table here; the new role comes with the next member list.
void GroupManager::changeMemberRole(const QString &groupId, const QString &memberId, int role)
{
    m_pendingMembership[ApiProcedure::GroupChangeRole] << CMD_GroupChangeRole;
    emit start(ApiProcedure::GroupChangeRole, {{ApiKeys::GroupJID, groupId},
                                               {ApiKeys::MemberUsername, memberId},
                                               {ApiKeys::MemberNewRole, groupRoleToString(role)}});
}

void GroupManager::removeMember(const QString &groupId, const QString &memberId)
{
    // A removal stands in two queues, one for the answer owed to the interface and one for who was
    // removed. Both are filled here and emptied together in answerMembershipResult, so neither may
    // be changed alone.
    m_pendingMembership[ApiProcedure::GroupRemoveMember] << CMD_GroupRemoveMember;
    m_pendingRemovals << qMakePair(groupId, memberId);
    emit start(ApiProcedure::GroupRemoveMember,
               {{ApiKeys::GroupJID, groupId}, {ApiKeys::MemberUsername, memberId}});
}

void GroupManager::answerMembershipResult(ApiProcedure::Type procedure, int resultCode)
{
    const bool accepted = resultCode == ApiResultCode::Success;
    if (procedure == ApiProcedure::GroupRemoveMember && !m_pendingRemovals.isEmpty()) {
        // Taken on failure as well, to keep the queue in step. On success the local removal runs
        // before the answer below, so the interface finds the member gone when it hears of it.
        const QPair<QString, QString> removal = m_pendingRemovals.takeFirst();
        if (accepted)
            memberRemoved(removal.first, removal.second);
    }
    QList<Command> &owed = m_pendingMembership[procedure];
    // A result nobody waits for is dropped.
    if (owed.isEmpty())
        return;
    emit commandResponse(owed.takeFirst(), accepted);
}

void GroupManager::memberRemoved(const QString &jid, const QString &memberId)
{
    Group *known = group(jid);
    if (!known)
        return;
    // The table is copied, changed and set again, so that setMembers sees who is missing and keeps
    // his name among the former members.
    QHash<QString, GroupMember> members = known->members();
    // A member the table does not hold gives an empty record; the notice then falls back on his
    // user name.
    const GroupMember member = members.take(memberId);
    known->setMembers(members);
    writeGroupMembers(jid, known->membersToJson());
    emit groupMembersInfoUpdate(known->groupInfoMembers());
    GroupInfo info = known->info();
    // The count is the record's own, not the size of the member table: 5 becomes 4, while 0 stays
    // 0 and nothing is written.
    if (info.membersCount() > 0) {
        info.setMembersCount(info.membersCount() - 1);
        updateGroup(info, true);
    }
    // The group's page on screen asks for the changed record.
    emit commandResponse(CMD_GroupDataUpdate, jid);
    // The chat's own notice; the other members hear of it from the server.
    GroupRemoveMessage record;
    // In this record the secondary user is the one who removed, here the user, and the removed
    // user is the member. Other notices use the secondary field for the member they are about.
    record.setJid(jid);
    record.setSecondaryUserId(Globals::userName());
    record.setRemovedUserId(memberId);
    Message notice;
    notice.setContent(record);
    notice.setUserId(Globals::userName());
    // The notice is made on this device, so it needs an id of its own: the store tells messages
    // apart by id.
    notice.generateMessageId();
    notice.setSendTimeToNow();
    const QString nickname = member.profile().nickname();
    const QString name = nickname.isEmpty() ? memberId : nickname;
    // A fixed English text, as the group's other notices carry.
    notice.setMessageBody(name + QLatin1String(" was removed from the group"));
    // The notice is drawn from its fields and the names kept with it, as a received one
    // is: the list no longer holds the member, so the name the list had goes along.
    if (!nickname.isEmpty())
        notice.insertJsonValue(MessageKeys::kLocalMemberNames, QJsonObject{{memberId, nickname}});
    // The interface hears of the notice only when the store has taken it.
    if (addGroupMessage(notice))
        emitMessagePair(notice);
}

void GroupManager::editGroup(const GroupInfo &info)
{
    // The edited record waits here until the server accepts it; until then neither the table nor
    // the store changes.
    m_pendingGroupData << info;
    emit start(ApiProcedure::GroupChangeData, groupDataInputs(info));
}

void GroupManager::processChangeGroupDataResult(int resultCode)
{
    if (m_pendingGroupData.isEmpty())
        return;
    const GroupInfo info = m_pendingGroupData.takeFirst();
    const QString jid = info.groupJID();
    // Sent for success and failure alike, with the id first and the result code as text second.
    emit commandResponse(CMD_GroupEdit, QStringList{jid, QString::number(resultCode)});
    if (resultCode != ApiResultCode::Success)
        return;
    // The edit shows at once from the local copy. The members are then told, and the request at
    // the end brings the server's version of the record, which replaces this one.
    updateGroup(info, true);
    GroupMetaDataChangedMessage changed;
    changed.setJid(jid);
    changed.setSecondaryUserId(Globals::userName());
    Message notice;
    notice.setContent(changed);
    sendControlMessage(notice);
    m_handler.startGroupData(jid);
}

// Signs a copy with the user's name; sending it is left to whoever receives the signal.
void GroupManager::sendControlMessage(Message message)
{
    message.setUserId(Globals::userName());
    emit sendGroupControlMessage(message);
}

void GroupManager::requestGroupProfile(const QString &jid)
{
    // A known group opens at once from the local record, and the signal comes again with the
    // server's answer, so its receiver has to cope with being called twice. An unknown group opens
    // on the answer alone.
    if (const Group *known = group(jid))
        emit openGroupProfile(known->info());
    m_handler.startGroupOpenProfile(jid);
}

void GroupManager::apiGroupOpenProfile(GroupInfo info)
{
    // Only shown: neither the table nor the store changes, so the profile of a group the user is
    // not in leaves no trace.
    emit openGroupProfile(info);
}

void GroupManager::leaveGroup(const QString &groupId)
{
    // Nothing is deleted yet. After the server's answer a leave notice is sent, and the group is
    // deleted when that notice, once sent, comes through processSentControlMessage.
    if (containsGroup(groupId))
        m_handler.startGroupLeave(groupId);
}

void GroupManager::apiGroupLeaveReceived(QString jid)
{
    GroupLeaveMessage left;
    left.setJid(jid);
    left.setSecondaryUserId(Globals::userName());
    Message notice;
    notice.setContent(left);
    sendControlMessage(notice);
}

void GroupManager::joinGroup(const GroupLookup &lookup)
{
    const Group *known = group(lookup.jid());
    // A group marked removed can be joined again by its link; one the user is still in is merely
    // selected.
    if (known && !known->removed()) {
        emit selectConversation(lookup.jid());
        return;
    }
    m_handler.startGroupJoinByLink(lookup);
}

void GroupManager::apiGroupJoinByLinked(QString jid)
{
    m_pendingSelection = jid;
    emit setXmppRoom(jid);
    // Clears the live group's removed flag before its record is asked for, since storing the
    // record keeps the live flags.
    restoreGroup(jid);
    GroupJoinByLinkMessage joined;
    joined.setJid(jid);
    joined.setSecondaryUserId(Globals::userName());
    Message notice;
    notice.setContent(joined);
    sendControlMessage(notice);
    // A known group can be selected right away, and the waiting selection is dropped so the record
    // does not select it a second time. An unknown one is selected by groupAddedAndSelect once it
    // has been added.
    if (containsGroup(jid)) {
        m_pendingSelection.clear();
        emit selectConversation(jid);
    }
    m_handler.startGroupDataAndAdd(jid);
}

void GroupManager::processGroupLookup(const LookupResult &result)
{
    if (result.type() != LookupResult::GroupJoinLink)
        return;
    GroupLookup lookup;
    // A link whose data does not read is ignored without an answer.
    if (!lookup.fromJson(result.metaData()))
        return;
    if (containsGroup(lookup.jid()))
        emit selectConversation(lookup.jid());
    else
        emit commandResponse(CMD_GroupLookupResult, QVariant::fromValue(lookup));
}

// ---- Web-API answers ----

void GroupManager::apiGroupDataReceived(GroupInfo info)
{
    // The record is stored before the claim is looked at, so a group marked removed keeps the
    // server's latest data. This answer uses up the claim whatever role it shows, and a record
    // without a role marks nothing when no claim waits.
    updateGroup(info, true);
    // A removal notice from a member who may not remove, now decided by the server.
    if (m_removalClaims.remove(info.groupJID()) && info.myRole() == MemberRole::None)
        markGroupRemoved(info.groupJID());
}

void GroupManager::apiGroupDataToAddReceived(GroupInfo info)
{
    if (info.isEmpty())
        return;
    const QString jid = info.groupJID();
    // A claim means that only a notice said the user belongs here, so the server's record has to
    // show a role for him. After the user's own creation or join by link there is no claim and the
    // role is not tested.
    const bool claimed = m_membershipClaims.remove(jid);
    if (claimed && info.myRole() == MemberRole::None) {
        KLOG(Logger::Warning, QStringLiteral("group %1 a notice named refused: the server's record gives the user "
                            "no role in it")
                 .arg(jid));
        // Otherwise a later record of the same group would be announced as the refused invitation.
        if (m_pendingInvitation == jid)
            m_pendingInvitation.clear();
        return;
    }
    storeGroupToAdd(info, true);
    if (claimed) {
        // Into the room only now that the server says the user is a member.
        if (const Group *known = group(jid); known && known->removed())
            setRemovedFlag(jid, false);
        emit setXmppRoom(jid);
    }
    // After storing, so the group is in the table when the unread count and the notification reach
    // their receivers.
    announceInvitedGroup(info);
}

void GroupManager::apiGroupMembersInfoReceived(QString id, QHash<QString, GroupMember> members)
{
    Group *known = group(id);
    // A list that arrives after its group was deleted is dropped.
    if (!known)
        return;
    // The table has to hold the new list before releaseHeld runs, because that judges the waiting
    // records by it.
    known->setMembers(members);
    writeGroupMembers(id, known->membersToJson());
    emit groupMembersInfoUpdate(known->groupInfoMembers());
    releaseHeld(id);
}

// True tells the caller to stop with the message: it now waits for the member list, or it has been
// refused. False lets it go on at once.
bool GroupManager::holdsForMemberList(const Message &message)
{
    // The reader marks every record a room sent.
    // A record the server's list has just confirmed is on its way through.
    if (!message.isGroupControlMessage() || message.isMine() || m_confirmedNotices.contains(message.messageId()))
        return false;
    const QString jid = message.from();
    const Group *known = group(jid);
    const QString author = message.userId();
    // A group whose record is not in the table yet (a fresh sign-in, before the user's list
    // or the group's data came) vouches for nobody: its room's messages wait for the record
    // and the server's member list alike. Records of other kinds a room carries name no
    // group of the table at all, and their own managers judge them.
    if (known ? known->hasMember(author) : !message.isGroupMessage())
        return false;
    // A member's own leave often comes after the service has told of it and the stored list
    // has already lost its author: the server's list not holding him is what confirms it.
    // Only from one this run's lists held: an occupant who never was a member plants nothing.
    const bool ownLeave = known && isOwnLeave(message) && known->wasMember(author);
    // An author the last list did not hold is refused without asking the server again, so his
    // messages cannot set off one request each. A leave skips this test, since it is his absence
    // from the list that proves it.
    if (!ownLeave && m_held.isRefusedAuthor(jid, author, nowMs())) {
        KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 in group %4 refused: not in the server's member list")
                 .arg(message.minorTypeName(), message.messageId(), author, jid));
        return true;
    }
    // A leave is confirmed when the list no longer holds its author, any other record when the
    // list does.
    const auto awaits = ownLeave ? HeldRoomRecords::Awaits::MemberOut : HeldRoomRecords::Awaits::AuthorIn;
    if (!m_held.hold(jid, {message, awaits, author})) {
        KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 in group %4 refused: too many records wait for the member "
                            "list")
                 .arg(message.minorTypeName(), message.messageId(), author, jid));
        return true;
    }
    // The list of a group not in the table is asked once its record comes.
    if (known)
        askMemberList(jid);
    return true;
}

void GroupManager::releaseHeld(const QString &jid)
{
    // Taken out of the queue as a whole, so a record held again while these are released waits for
    // the next list and does not join this loop.
    const QList<HeldRoomRecords::Record> held = m_held.take(jid);
    for (const HeldRoomRecords::Record &record : held) {
        // Looked up for each record, since receivers of the previous release may have deleted the
        // group.
        const Group *known = group(jid);
        if (!HeldRoomRecords::isConfirmed(record, known && known->hasMember(record.member))) {
            KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 in group %4 refused: the server's member list does not "
                                "show it")
                     .arg(record.message.minorTypeName(), record.message.messageId(), record.message.userId(), jid));
            // Only a record that waited for its author says something about him; in the other
            // cases the member the notice names was in doubt.
            if (record.awaits == HeldRoomRecords::Awaits::AuthorIn)
                m_held.refuseAuthor(jid, record.member, nowMs());
            continue;
        }
        const QString id = record.message.messageId();
        // A released record runs through the checks again. A confirmed notice needs its mark to
        // pass them, while a record that waited for its author finds him in the table now and has
        // its content judged as usual.
        const bool notice = record.awaits != HeldRoomRecords::Awaits::AuthorIn;
        if (notice)
            m_confirmedNotices.insert(id);
        // The mark lasts only while this signal is delivered, so the receiver must be connected
        // directly; a queued one would find the mark gone.
        emit roomRecordReleased(record.message);
        if (notice)
            m_confirmedNotices.remove(id);
    }
}

// ---- Messages ----

bool GroupManager::addGroupMessage(const Message &message)
{
    // False covers three cases: no such group, a kind of message the store does not keep, and an
    // id it already holds. Callers announce nothing then, so a message received twice shows once.
    Group *known = group(message.from());
    if (!known || !isStoredGroupMessage(message))
        return false;
    return known->addMessageIfNew(message, nullptr);
}

void GroupManager::notifyGroupMessage(const Message &message)
{
    const Group *known = group(message.from());
    // The user's own messages, sent from here or another device, raise no notification.
    if (!known || message.isMine())
        return;
    const GroupInfo info = known->info();
    emit notification(NotificationMessage(message, info.groupAvatarThumbnailURL(), info.groupName()));
}

// `notify` and `emitPair` are separate because history pages are stored with both off: they reach
// the window as one reply. False means nothing was stored or announced.
bool GroupManager::processMessagePair(const Message &message, bool notify, bool emitPair)
{
    if (!addGroupMessage(message))
        return false;
    if (notify)
        notifyGroupMessage(message);
    if (!emitPair)
        return true;
    Message replied;
    // The group needs no test here: addGroupMessage has just found it. When the original is not in
    // the store, the pair goes out with an empty replied message.
    if (!message.replyOnMessageId().isEmpty())
        group(message.from())->findMessage(message.replyOnMessageId(), &replied);
    emitMessagePair(message, replied);
    return true;
}

void GroupManager::emitMessagePair(const Message &message, const Message &replied)
{
    MessagePair pair;
    pair.setMessage(message);
    pair.setRepliedMessage(replied);
    emit commandResponse(CMD_MessagePairAdded, QVariant::fromValue(pair));
}

void GroupManager::messageSent(const Message &message)
{
    if (Group *known = group(message.from()))
        known->updateSendTime(message);
}

QStringList GroupManager::messagesSent(const QString &groupId, const QStringList &messageIds)
{
    Group *known = group(groupId);
    // A group not in the table gives an empty list, as in changeMessageState.
    return known ? known->markSeen(messageIds) : QStringList();
}

QStringList GroupManager::changeMessageState(const QString &groupId, const QString &messageId, int state)
{
    Group *known = group(groupId);
    return known ? known->changeMessageState(messageId, state) : QStringList();
}

void GroupManager::setFilePath(const Message &message)
{
    if (Group *known = group(message.from()))
        known->updateFileInfo(message);
}

bool GroupManager::setDraftMessage(const DraftMessage &draft, Message *out)
{
    Group *known = group(draft.conversationId());
    // Looks up the message a draft answers; a draft that answers none gives false and leaves `out`
    // alone.
    if (!known || draft.draftReplyMessageId().isEmpty())
        return false;
    return known->findMessage(draft.draftReplyMessageId(), out);
}

void GroupManager::messageEdited(Message msg)
{
    // Reached from the messageEdited signal of a group, connected when the group enters the table.
    emit commandResponse(CMD_EditMessage, QVariant::fromValue(msg));
}

void GroupManager::setMessageSeenStates(QString chatId)
{
    Group *known = group(chatId);
    Message last;
    // Only the newest message is named; what this means for the ones before it is for the group to
    // decide. An empty group is left alone.
    if (known && known->lastMessage(&last))
        known->changeMessageState(last.messageId(), MessageState::Seen);
}

void GroupManager::clearMessages(ConversationClearedMessage ccm)
{
    // Clearing messages also exist for other kinds of conversation, and those are not this
    // manager's.
    if (ccm.conversationType() != ConversationType::Group)
        return;
    if (Group *known = group(ccm.conversationId()))
        known->clearMessages(ccm);
}

void GroupManager::removeHistory(const QString &groupId)
{
    Group *known = group(groupId);
    if (!known)
        return;
    // Empties the message store but keeps the group, its members and its room. The window is reset
    // afterwards, so it has nothing old to read.
    known->removeAllMessages();
    Conversation reset;
    reset.setId(groupId);
    reset.setType(ConversationType::Group);
    emit commandResponse(CMD_ResetChatWindow, QVariant::fromValue(reset));
}

void GroupManager::processEditMessage(const Message &message)
{
    // The group compared is the message's own sender, so what this really asks is that another
    // person's edit came as a room's record. The user's own edits pass from wherever they come.
    if (!message.isMine() && !speaksForGroup(message, message.from()))
        return;
    if (Group *known = group(message.from()))
        known->processEditMessage(message);
}

Message GroupManager::processMessageDeleted(const Message &message)
{
    // An empty message is returned whenever nothing was deleted; otherwise the returned message
    // names just the ids that were.
    if (!message.isControlMessage() || message.minorType() != MessageMinorType::MessageDeleted)
        return Message();
    // The group comes from the deletion's own record and may differ from where the message came
    // from, which is why speaksForGroup compares the two below.
    const QString jid = message.getManagersChatIdForDeletedMessage();
    Group *known = group(jid);
    if (!known)
        return Message();
    // A deletion naming a group over a one-to-one chat speaks for no group; the user's own
    // (made here, or on another device) does.
    if (!message.isMine() && !speaksForGroup(message, jid)) {
        KLOG(Logger::Warning, QStringLiteral("deletion %1 from %2 for group %3 refused: not from its room")
                 .arg(message.messageId(), message.userId(), jid));
        return Message();
    }
    const QSet<QString> marked = known->processMessageDeleted(message);
    if (marked.isEmpty())
        return Message();
    // The interface deletes what the record names: only what was accepted.
    MessageDeletedMessage record(message);
    // A deletion naming m1 and m2 of which only m1 could be marked goes out naming m1 alone.
    record.setMessageIds(marked);
    Message accepted = message;
    accepted.mergeJsonObject(record.toJson());
    emit commandResponse(CMD_DeleteMessage, QVariant::fromValue(accepted));
    return accepted;
}

// ---- History pages ----

void GroupManager::requestMessages(const MessageRequest &request)
{
    runPageRequest(request);
}

// Says whether the server should be asked now. A request already queued is not taken twice, and
// one that is not admitted waits until proceedToMessageRequests takes it up.
bool GroupManager::insertMessageRequestToQueue(const MessageRequest &request)
{
    if (m_pages.contains(request))
        return false;
    // The stored messages fill the window first; the server is still asked for the same page, so
    // this is an early answer and not the last.
    if (m_pages.takeLocalTurn(request.conversationId()))
        answerFromStore(request);
    return m_pages.admit(request);
}

void GroupManager::runPageRequest(const MessageRequest &request)
{
    if (request.isEmpty())
        return;
    if (insertMessageRequestToQueue(request))
        startArchive(request);
}

void GroupManager::answerFromStore(MessageRequest request)
{
    Group *known = group(request.conversationId());
    // The store answers only for the newest page; a request for what came before a certain message
    // goes to the server alone.
    if (!known || !request.fromMessageId().isEmpty())
        return;
    const QList<Message> newest = known->messages(0, LocalPageSize);
    // No reply for an empty store: it would look like a group without history while the server's
    // page is still on its way.
    if (newest.isEmpty())
        return;
    // The count becomes what the store really gave: with 7 messages stored the reply says 7, even
    // if a full page was asked for.
    request.setCount(newest.size());
    MessageReply reply(request);
    reply.setMessageList(newest);
    reply.setFromArchive(false);
    emitMessageReply(reply);
}

void GroupManager::startArchive(const MessageRequest &request)
{
    const QString jid = request.conversationId();
    const Group *known = group(jid);
    if (!known || known->removed()) {
        // Nothing would ever answer it: it ends as a failed call, so that the requests
        // of other groups go on.
        proceedToMessageRequests(jid, ArchiveCallResult(), false);
        return;
    }
    // The answer comes to apiGroupArchiveReceived, which must release this request for the next
    // one to start.
    m_handler.startGroupArchive(jid, request.fromMessageId(), request.count());
}

void GroupManager::apiGroupArchiveReceived(ArchiveCallResult acr)
{
    // Filtered before anything else, so a notice left out here reaches neither the store nor the
    // signal nor the reply.
    acr.setMessages(shownHistory(acr.messages()));
    if (!acr.isEmpty()) {
        addArchiveMessages(acr);
        emit receivedArchiveMessages(acr.messages());
    }
    // An empty page read from the server is an answer too (a group without history), and
    // ends the window's loading; a failed or unreadable one is not.
    proceedToMessageRequests(acr.chatId(), acr, acr.successful() || !acr.isEmpty());
}

QList<Message> GroupManager::shownHistory(const QList<Message> &messages) const
{
    QList<Message> shown;
    for (const Message &message : messages) {
        if (!isMembershipNotice(message)) {
            shown << message;
            continue;
        }
        // History is read after the fact, so the room flag is not asked for, but roles and members
        // are those known now, not those of the time the notice was sent.
        const NoticeCheck check = checkMembershipNotice(message, true);
        // Nothing from history waits for a member list: a notice that would be held when live is
        // left out here.
        if (check.verdict == NoticeCheck::Take)
            shown << noticeAsShown(message);
        else
            KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 of group %4's history left out: %5")
                     .arg(message.minorTypeName(), message.messageId(), message.userId(), message.from(), check.reason));
    }
    return shown;
}

void GroupManager::addArchiveMessages(const ArchiveCallResult &acr)
{
    const QList<Message> page = acr.messages();
    for (const Message &message : page) {
        if (message.isShownInChat())
            processMessagePair(message, false, false);
    }
    // Deletions come after the page's messages are stored, so one aimed at a message of the same
    // page finds it.
    const QList<Message> deleted = acr.deletedMessages();
    for (const Message &message : deleted)
        processMessageDeleted(message);
}

void GroupManager::proceedToMessageRequests(const QString &chatId, const ArchiveCallResult &acr, bool answering)
{
    // Copied before the release, which ends the current request; the reply needs to know which one
    // it answers.
    const MessageRequest current = m_pages.current();
    if (m_pages.release(chatId) && answering) {
        MessageReply reply(current);
        reply.setMessageList(acr.messages());
        reply.setMoreMessagesExist(acr.moreMessagesExist());
        reply.setFromArchive(true);
        emitMessageReply(reply);
    }
    // The next request runs whether this one succeeded or not. If its group is gone, startArchive
    // comes straight back here, so such requests are worked off until one can be sent.
    if (m_pages.hasWaiting())
        runPageRequest(m_pages.takeWaiting());
}

void GroupManager::emitMessageReply(MessageReply reply)
{
    // Adds the messages that the page's messages answer, as far as the group can supply them;
    // without the group the reply goes out as it is.
    if (Group *known = group(reply.conversationId()))
        known->fillRepliedMessages(reply);
    emit commandResponse(CMD_GetMessages, QVariant::fromValue(reply));
}

void GroupManager::analyzeChatWindowReset(Conversation conv)
{
    const QString jid = conv.id();
    // Only a group whose window has been served from the store asks again here, for its newest
    // page.
    if (conv.type() != ConversationType::Group || !m_pages.servedLocally(jid) || !containsGroup(jid))
        return;
    runPageRequest(MessageRequest(jid, QString(), ServerPageSize, MessageMajorType::GroupChat));
}

// ---- Control messages ----

Message GroupManager::processControlMessage(const Message &message)
{
    // The order is: check kind and author, store the notice, then act on it. The returned message
    // is what the conversation list may show, and an empty one means nothing.
    if (!isGroupNotice(message) || !acceptsNotice(message))
        return Message();
    if (message.minorType() == MessageMinorType::MessageDeleted)
        return processMessageDeleted(message);
    const Message notice = isMembershipNotice(message) ? noticeAsShown(message) : message;
    if (addGroupMessage(notice))
        emitMessagePair(notice);
    // Gets the original message and runs after the storing, because it may delete the group, which
    // could then keep no notice.
    changeGroupDataOnControlMessage(message);
    // A notice the group's history keeps is the one the list may show.
    return isStoredGroupMessage(notice) ? notice : Message();
}

Message GroupManager::noticeAsShown(const Message &message) const
{
    const QJsonObject record = message.jsonObject();
    // The ids lie in different fields depending on the notice, so three record types read the same
    // JSON. A field the notice lacks stays empty and is passed over below.
    GroupRemoveMessage named;
    named.setSecondaryUserId(record);
    named.setRemovedUserId(record);
    GroupJoinMessage joined;
    joined.setAddedBy(record);
    GroupChangeRoleMessage changed;
    changed.setChangeUserId(record);
    const Group *known = group(message.from());
    // Names taken when the notice first came (before the list it waited for) stay.
    QJsonObject names = message.jsonObject().value(MessageKeys::kLocalMemberNames).toObject();
    for (const QString &id : {message.userId(), named.secondaryUserId(), named.removedUserId(), joined.addedBy(),
                              changed.changeUserId()}) {
        if (id.isEmpty() || names.contains(id))
            continue;
        // A name is looked for first among those kept with the notice, then in the member list
        // with its former members, then in what the device knows. If all fail, the id gets no
        // entry.
        QString name = known ? known->memberName(id) : QString();
        // The list may never have held his name (a list without profiles, a leaver dropped
        // before it came): the name the device knows him by comes before his bare id.
        if (name.isEmpty() && m_knownName)
            name = m_knownName(id);
        if (!name.isEmpty())
            names.insert(id, name);
    }
    Message shown = message;
    // Whatever its sender wrote there: the text is drawn from the fields alone.
    shown.setMessageBody(QString());
    shown.insertJsonValue(MessageKeys::kLocalMemberNames, names);
    return shown;
}

bool GroupManager::isOwnLeave(const Message &message)
{
    if (message.minorType() != MessageMinorType::GroupLeave)
        return false;
    GroupRemoveMessage fields;
    fields.setSecondaryUserId(message.jsonObject());
    // Both sides could be empty in a damaged notice and would then be equal, hence the test of the
    // author first.
    return !message.userId().isEmpty() && fields.secondaryUserId() == message.userId();
}

bool GroupManager::speaksForGroup(const Message &message, const QString &jid)
{
    // Two things are needed: the message came as a room's record, and that room is the group's
    // own.
    return message.isGroupControlMessage() && message.from() == jid;
}

bool GroupManager::isModerator(const QString &jid, const QString &userName) const
{
    const Group *known = group(jid);
    // An unknown group gives no role, so nobody moderates it.
    const MemberRole::Type role = known ? known->roleOf(userName) : MemberRole::None;
    return role == MemberRole::Owner || role == MemberRole::Admin;
}

// Judges who may say what about a group and changes nothing itself. Take lets the notice through,
// Refuse drops it, Confirm waits for the member list to show the named member in or out, and
// AskServer leaves it to the server's record. The empty result stands for Take.
GroupManager::NoticeCheck GroupManager::checkMembershipNotice(const Message &message, bool fromHistory) const
{
    using namespace MessageMinorType;
    using Awaits = HeldRoomRecords::Awaits;
    const QJsonObject record = message.jsonObject();
    GroupRemoveMessage fields;
    fields.setJid(record);
    fields.setSecondaryUserId(record);
    const QString jid = fields.jid();
    const QString author = message.userId();
    const QString member = fields.secondaryUserId();
    // The user's own word, and a notice the server's list confirmed, stand.
    if (message.isMine() || m_confirmedNotices.contains(message.messageId()))
        return {};
    // Only the room of the group it is about (or that group's history) speaks for it.
    if ((!fromHistory && !speaksForGroup(message, jid)) || message.from() != jid)
        return {NoticeCheck::Refuse, Awaits::MemberIn, QString(), QStringLiteral("not from the group's room")};
    // A group not in the table keeps nothing, and only the server's record makes its
    // notices true.
    if (!containsGroup(jid))
        return {};
    const bool moderator = isModerator(jid, author);
    switch (message.minorType()) {
    // A leave counts at once only from the one who left. If ann reports that bob left, the notice
    // waits until a list no longer holds bob; a report by another that the user left is refused.
    case GroupLeave:
        if (author == member)
            return {};
        if (member == Globals::userName())
            return {NoticeCheck::Refuse, Awaits::MemberOut, QString(), QStringLiteral("names the user")};
        return {NoticeCheck::Confirm, Awaits::MemberOut, member, QStringLiteral("not from the member who left")};
    case GroupJoin:
    case GroupJoinByLink:
        // A join counts from the one who joined. An ordinary join also counts from an owner or
        // administrator, or when the list already holds the member; a join by link has no such
        // second way.
        if (author == member || (message.minorType() == GroupJoin && (moderator || group(jid)->hasMember(member))))
            return {};
        // The member list is not asked about the user himself: the server's record carries his
        // role, and confirmMembership fetches it.
        if (member == Globals::userName())
            return {NoticeCheck::AskServer, Awaits::MemberIn, QString(), QStringLiteral("names the user")};
        return {NoticeCheck::Confirm, Awaits::MemberIn, member, QStringLiteral("not from the member who joined")};
    // The remaining notices, such as a removal or a change of role or data, need an owner or
    // administrator as author.
    default:
        if (moderator)
            return {};
        return {NoticeCheck::Refuse, Awaits::MemberIn, QString(), QStringLiteral("no owner or administrator")};
    }
}

bool GroupManager::acceptsNotice(const Message &message)
{
    // Edits, deletions and removals of a forward tag are let through here because their own
    // handlers check the sender.
    if (!isMembershipNotice(message))
        return true;
    const NoticeCheck check = checkMembershipNotice(message, false);
    if (check.verdict == NoticeCheck::Take)
        return true;
    GroupRemoveMessage fields;
    fields.setJid(message.jsonObject());
    fields.setRemovedUserId(message.jsonObject());
    const QString jid = fields.jid();
    // Held in the form it will be shown in, so the names known now are kept before a new list
    // drops the member. When the queue takes no more, the notice falls through to the refusal
    // below.
    if (check.verdict == NoticeCheck::Confirm && m_held.hold(jid, {noticeAsShown(message), check.awaits, check.member})) {
        KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 in group %4 waits for the server's member list: %5")
                 .arg(message.minorTypeName(), message.messageId(), message.userId(), jid, check.reason));
        askMemberList(jid);
        return false;
    }
    KLOG(Logger::Warning, QStringLiteral("%1 %2 from %3 in group %4 refused: %5")
             .arg(message.minorTypeName(), message.messageId(), message.userId(), jid, check.reason));
    // The user's own membership is the server's to say: its record of the group decides.
    if (check.verdict == NoticeCheck::AskServer)
        confirmMembership(jid);
    else if (message.minorType() == MessageMinorType::GroupRemove && fields.removedUserId() == Globals::userName())
        confirmRemoval(jid);
    // Held and refused look alike to the caller: it must do nothing with the notice now.
    return false;
}

void GroupManager::confirmMembership(const QString &jid)
{
    // Both marks are set before the request: the claim makes the answer's role count, and the
    // waiting invitation makes an accepted group be announced. There is one place for the
    // invitation, so a newer one replaces it.
    m_membershipClaims.insert(jid);
    m_pendingInvitation = jid;
    m_handler.startGroupDataAndAdd(jid);
}

void GroupManager::confirmRemoval(const QString &jid)
{
    // Nothing to take away from a group not in the table. The request is the plain one, which
    // updates a known group and cannot add one.
    if (!containsGroup(jid))
        return;
    m_removalClaims.insert(jid);
    m_handler.startGroupData(jid);
}

void GroupManager::processSentControlMessage(const Message &message)
{
    if (!isGroupNotice(message))
        return;
    // Of the notices the user sends, just these two take effect here: his leave deletes the group
    // and his edit changes the stored message. The others pass without effect at this point.
    if (message.minorType() == MessageMinorType::GroupLeave)
        changeGroupDataOnControlMessage(message);
    else if (message.minorType() == MessageMinorType::EditMessage)
        processEditMessage(message);
}

void GroupManager::askMemberList(const QString &jid)
{
    // The answer may hold a member the last one did not: an author refused by that one is
    // heard again.
    m_held.forgetRefusals(jid);
    m_handler.startGroupMembersInfo(jid);
}

void GroupManager::startMembersAndData(const QString &jid)
{
    // Used when the membership changed: the list gives the members, the record what is kept about
    // the group itself.
    askMemberList(jid);
    m_handler.startGroupData(jid);
}

void GroupManager::changeGroupDataOnControlMessage(const Message &message)
{
    using namespace MessageMinorType;
    const int minor = message.minorType();
    // Edits, deletions and tag removals carry records of their own and are checked by their
    // handlers, so they branch off before the membership fields are read.
    if (minor == EditMessage) {
        processEditMessage(message);
        return;
    }
    if (minor == MessageDeleted) {
        processMessageDeleted(message);
        return;
    }
    if (minor == RmForwardTag) {
        processRemoveForwardTag(message);
        return;
    }
    // The membership notices: every field read on its own, whatever the others hold.
    const QJsonObject record = message.jsonObject();
    GroupRemoveMessage fields;
    fields.setJid(record);
    fields.setSecondaryUserId(record);
    fields.setRemovedUserId(record);
    const QString jid = fields.jid();
    const QString user = Globals::userName();
    const bool namesUser = fields.secondaryUserId() == user;
    if (jid.isEmpty()) {
        KLOG(Logger::Warning, QStringLiteral("group notice without a group ignored"));
        return;
    }
    // An invitation reaches the user outside the room, and only the server's record makes
    // it true; every other notice comes from the room it is about.
    if (minor != GroupInvitation && !speaksForGroup(message, jid)) {
        KLOG(Logger::Warning, QStringLiteral("%1 from %2 about another group's room refused: %3")
                 .arg(message.minorTypeName(), message.userId(), jid));
        return;
    }
    switch (minor) {
    case GroupInvitation:
        // An invitation of somebody else changes nothing here; the user's own is only a claim
        // until the server confirms it.
        if (namesUser)
            confirmMembership(jid);
        break;
    case GroupLeave:
        // When another member leaves, the local list is not edited: the server is asked for the
        // new one.
        if (!namesUser) {
            startMembersAndData(jid);
        } else if (message.userId() == user) {
            // The user's own leave, made here or on another device, deletes the group with its
            // history.
            removeGroup(jid, true);
        } else {
            KLOG(Logger::Warning, QStringLiteral("a leave naming the user sent by another member refused: ") + jid);
        }
        break;
    case GroupRemove:
        // Being removed by others keeps the group and its history on the device, unlike leaving
        // it.
        if (fields.removedUserId() == user)
            markGroupRemoved(jid);
        else
            startMembersAndData(jid);
        break;
    case GroupJoin:
        // Even a join that passed the author check is only a claim when it names the user: the
        // server's record decides whether the group is added.
        if (namesUser)
            confirmMembership(jid);
        else
            startMembersAndData(jid);
        break;
    case GroupJoinByLink:
        // The user's own join on another device; anybody else's word needs the server's.
        if (namesUser && message.isMine())
            restoreGroup(jid);
        else if (namesUser)
            confirmMembership(jid);
        else
            startMembersAndData(jid);
        break;
    case GroupChangeRole: {
        GroupChangeRoleMessage changed;
        changed.setChangeUserId(record);
        // The list is needed for any change of role, the group's record only when the user is
        // concerned, because his own role is read from it.
        askMemberList(jid);
        if (changed.changeUserId() == user)
            m_handler.startGroupData(jid);
        break;
    }
    case GroupChangeMetadata:
        // The notice says only that something changed; the new values come from the server.
        m_handler.startGroupData(jid);
        emit commandResponse(CMD_GroupDataUpdate, jid);
        break;
    default:
        break;
    }
}

void GroupManager::processRemoveForwardTag(const Message &message)
{
    const RemoveForwardTagMessage record(message);
    const QString jid = record.conversationId();
    Group *known = group(jid);
    Message stored;
    // The message has to be in the store, since its author decides who may remove the tag.
    if (!known || !known->findMessage(record.messageId(), &stored))
        return;
    // From the group's room, by the message's author or one who may delete it.
    const QString sender = message.userId();
    const bool fromGroup = message.isMine() || speaksForGroup(message, jid);
    // With a message by ann, ann herself or an owner or administrator may take the tag off; bob as
    // a plain member may not. Even they have to speak from the group's room, unless the removal is
    // the user's own.
    if (!fromGroup || (stored.userId() != sender && !isModerator(jid, sender))) {
        KLOG(Logger::Warning, QStringLiteral("forward tag removal %1 from %2 for message %3 of group %4 refused")
                 .arg(message.messageId(), sender, record.messageId(), jid));
        return;
    }
    known->removeForwardTag(record.messageId());
}
