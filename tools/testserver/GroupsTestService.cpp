/*
 * Plays the group-chat side of the web API for tests: eight routes that create, read, change and
 * leave groups held in memory. The constructor binds each path to a handler behind one signature
 * check, so a handler runs only with the name of a known signer. Two maps keyed by the group's JID
 * carry the state, `data` for the group's fields and `members` for its member list, and addGroup
 * and restoreKeptState fill them together. Handlers answer with a result code in JSON and pass
 * changes of membership to the test through optional callbacks, after the maps are updated.
 */
#include "testserver/GroupsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonDocument>

namespace {

const char kCreatePath[] = "/GAPI/privatechat/create/";
const char kGroupDataPath[] = "/GAPI/privatechat/groupdata/";
const char kMembersInfoPath[] = "/GAPI/privatechat/getmembersinfo/";
const char kRemoveMemberPath[] = "/GAPI/privatechat/removemember/";
const char kAddMemberPath[] = "/GAPI/privatechat/addmember/";
const char kLeavePath[] = "/GAPI/privatechat/leave/";
const char kChangeDataPath[] = "/GAPI/privatechat/changegroupdata/";
const char kChangeRolePath[] = "/GAPI/privatechat/changerole/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kGroupJID = QStringLiteral("GroupJID");
const QString kGroupName = QStringLiteral("GroupName");
const QString kDescription = QStringLiteral("Description");
const QString kGroupAvatarURL = QStringLiteral("GroupAvatarURL");
const QString kGroupAvatarThumbnailURL = QStringLiteral("GroupAvatarThumbnailURL");
const QString kMembers = QStringLiteral("Members");
const QString kMembersCount = QStringLiteral("MembersCount");
const QString kMyRole = QStringLiteral("MyRole");
const QString kRole = QStringLiteral("Role");
const QString kUsername = QStringLiteral("Username");
const QString kCreationDate = QStringLiteral("CreationDate");
const QString kMemberUsername = QStringLiteral("MemberUsername");
const QString kMemberNewRole = QStringLiteral("MemberNewRole");
const QString kAddedByMe = QStringLiteral("AddedByMe");
const QString kLastActivity = QStringLiteral("LastActivity");
const QString kProfile = QStringLiteral("Profile");
const QString kMemberID = QStringLiteral("MemberID");
const QString kNickname = QStringLiteral("Nickname");
// The role reported to a user who has none in the group; groupsOf leaves groups out by this value.
const QString kNoRole = QStringLiteral("NONE");
const QString kAdminRole = QStringLiteral("ADMIN");
const QString kMemberRole = QStringLiteral("MEMBER");
// Keys of the kept state. keptState writes them and restoreKeptState looks for them, so renaming
// one makes state saved earlier unreadable.
const QString kKeptGroups = QStringLiteral("groups");
const QString kKeptData = QStringLiteral("data");
// What a group's data keeps of its create, and of a change of its data.
const QStringList kDataFields{kGroupJID, kGroupName, kDescription, kGroupAvatarURL, kGroupAvatarThumbnailURL, kUsername};
// The JID and the creator's name are left out, so a change of data can neither part a record from
// its map key nor hand the creator's rights to somebody else. The list is built from the strings
// above and has to stay below them, since objects in one file are initialised in order.
const QStringList kChangedFields{kGroupName, kDescription, kGroupAvatarURL, kGroupAvatarThumbnailURL};
// Fixed times instead of the clock, so that replies are the same in every run.
constexpr int kCreationSeconds = 1700000000;
constexpr int kLastActivitySeconds = 1700000500;

ScriptedReply result(int code)
{
    return ScriptedReply::json({{kResultCode, code}});
}

// A member list that travels as a JSON array or as the text of one.
QJsonArray arrayOf(const QJsonValue &value)
{
    // Text that does not parse, and a value that is neither text nor an array, both give an empty
    // list.
    return value.isString() ? QJsonDocument::fromJson(value.toString().toUtf8()).array() : value.toArray();
}

// A field the create lacks is not stored at all: inserting an undefined value into a QJsonObject
// adds no key.
QJsonObject dataOf(const QJsonObject &create)
{
    QJsonObject kept;
    for (const QString &field : kDataFields)
        kept.insert(field, create.value(field));
    return kept;
}

} // namespace

GroupsTestService::GroupsTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    const QList<QPair<const char *, Handler>> routes{
        {kCreatePath, &GroupsTestService::create},         {kGroupDataPath, &GroupsTestService::groupData},
        {kMembersInfoPath, &GroupsTestService::membersInfo}, {kRemoveMemberPath, &GroupsTestService::removeMember},
        {kAddMemberPath, &GroupsTestService::addMembers},  {kLeavePath, &GroupsTestService::leave},
        {kChangeDataPath, &GroupsTestService::changeData}, {kChangeRolePath, &GroupsTestService::changeRole},
    };
    // The lambdas keep `this`, so the service has to live as long as the server may call its
    // routes. The handler is copied out first because `routes` is gone once the constructor
    // returns.
    for (const auto &route : routes) {
        const Handler handler = route.second;
        server->setRoute(route.first, [this, handler](const RecordedRequest &request) {
            const QJsonObject body = request.json();
            // Written with `this->` because the plain name would mean the constructor's parameter,
            // which the lambda does not capture.
            const QString signer = this->service->signerOf(body);
            return signer.isEmpty() ? result(kSignatureRefused) : (this->*handler)(body, signer);
        });
    }
}

QStringList GroupsTestService::memberNames(const QString &groupJid) const
{
    QStringList names;
    for (const QJsonValue &member : members.value(groupJid))
        names << member.toObject().value(kUsername).toString();
    // Sorted, so a test can compare the names without regard to the order of joining.
    names.sort();
    return names;
}

// An empty result doubles as "not a member": addMembers relies on it both to check the signer and
// to skip people already there. An entry stored without a role therefore counts as absent.
QString GroupsTestService::roleIn(const QString &groupJid, const QString &username) const
{
    for (const QJsonValue &member : members.value(groupJid)) {
        if (member.toObject().value(kUsername).toString() == username)
            return member.toObject().value(kRole).toString();
    }
    return QString();
}

// The creator named in the group's data passes whatever role the member list gives them, even when
// they are no longer in it.
bool GroupsTestService::isAdmin(const QString &groupJid, const QString &username) const
{
    return roleIn(groupJid, username) == kAdminRole || data.value(groupJid).value(kUsername).toString() == username;
}

// `gone` names those who were taken out or left; it is empty when members were added, the data
// changed or the group was created.
void GroupsTestService::tellMembersChanged(const QString &groupJid, const QStringList &gone) const
{
    if (membersChanged)
        membersChanged(groupJid, gone);
}

void GroupsTestService::tellInvited(const QString &groupJid, const QString &username, const QString &role) const
{
    if (invited)
        invited(groupJid, username, role);
}

ScriptedReply GroupsTestService::membersInfo(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!data.contains(jid))
        return result(kNoSuchGroup);
    const QString creator = data.value(jid).value(kUsername).toString();
    QJsonArray list;
    for (const QJsonValue &value : members.value(jid)) {
        const QString name = value.toObject().value(kUsername).toString();
        const QString nickname = nicknames.value(name, QStringLiteral("Member ") + name);
        list.append(QJsonObject{{kUsername, name},
                                {kRole, value.toObject().value(kRole)},
                                {kAddedByMe, signer == creator && name != signer ? 1 : 0},
                                {kLastActivity, kLastActivitySeconds},
                                {kProfile, QJsonObject{{kMemberID, name}, {kNickname, nickname}}}});
    }
    return ScriptedReply::json({{kResultCode, 200}, {kMembers, list}});
}

// Only the group's owner or an administrator removes a member.
ScriptedReply GroupsTestService::removeMember(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!members.contains(jid))
        return result(kNoSuchGroup);
    if (!isAdmin(jid, signer))
        return result(kNotAllowed);
    // operator[] would add an empty list for an unknown JID, which is why the group is looked up
    // before this.
    QJsonArray &list = members[jid];
    const QString member = body.value(kMemberUsername).toString();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(kUsername).toString() == member) {
            // The entry goes before the callbacks run, so one that asks for memberNames sees the
            // list without this member. Returning straight after also means the loop never goes on
            // with shifted indexes.
            list.removeAt(i);
            removed.append(body);
            tellMembersChanged(jid, {member});
            if (removedBy)
                removedBy(jid, member, signer);
            return result(200);
        }
    }
    return result(kNoSuchMember);
}

// Members a member adds come in as members, whatever role the request names for them;
// one already there stays as it is.
ScriptedReply GroupsTestService::addMembers(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!members.contains(jid))
        return result(kNoSuchGroup);
    if (roleIn(jid, signer).isEmpty())
        return result(kNotAllowed);
    for (const QJsonValue &value : arrayOf(body.value(kMembers))) {
        const QString name = value.toObject().value(kUsername).toString();
        // The role is read afresh for each entry, so a name listed twice in one request is added
        // and invited once.
        if (!name.isEmpty() && roleIn(jid, name).isEmpty()) {
            members[jid].append(QJsonObject{{kUsername, name}, {kRole, kMemberRole}});
            // Somebody who left and is added again no longer counts as a leaver.
            leavers[jid].remove(name);
            tellInvited(jid, name, kMemberRole);
        }
    }
    // Told once for the whole request, even if every name was there already.
    tellMembersChanged(jid, {});
    return result(200);
}

ScriptedReply GroupsTestService::leave(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!members.contains(jid))
        return result(kNoSuchGroup);
    QJsonArray &list = members[jid];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(kUsername).toString() == signer) {
            list.removeAt(i);
            // Only a member's own leaving is recorded here; removeMember does not touch `leavers`.
            leavers[jid].insert(signer);
            tellMembersChanged(jid, {signer});
            return result(200);
        }
    }
    return result(kNoSuchMember);
}

ScriptedReply GroupsTestService::changeData(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!data.contains(jid))
        return result(kNoSuchGroup);
    if (!isAdmin(jid, signer))
        return result(kNotAllowed);
    for (const QString &field : kChangedFields) {
        // A field missing from the request keeps its value, while one sent as an empty string
        // overwrites it.
        if (body.contains(field))
            data[jid].insert(field, body.value(field));
    }
    tellMembersChanged(jid, {});
    return result(200);
}

ScriptedReply GroupsTestService::changeRole(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (!members.contains(jid))
        return result(kNoSuchGroup);
    if (!isAdmin(jid, signer))
        return result(kNotAllowed);
    QJsonArray &list = members[jid];
    for (int i = 0; i < list.size(); ++i) {
        QJsonObject member = list.at(i).toObject();
        if (member.value(kUsername).toString() == body.value(kMemberUsername).toString()) {
            member.insert(kRole, body.value(kMemberNewRole).toString());
            // `member` is a copy of the array's entry, so the new role counts only once it is put
            // back.
            list.replace(i, member);
            return result(200);
        }
    }
    return result(kNoSuchMember);
}

ScriptedReply GroupsTestService::create(const QJsonObject &body, const QString &signer)
{
    const QString jid = body.value(kGroupJID).toString();
    if (jid.isEmpty() || body.value(kGroupName).toString().isEmpty())
        return result(kIncomplete);
    created.append(body);
    // A create with a JID already in use replaces that group's data and members. The list is
    // stored as sent, so the creator is a member only if the request names them.
    addGroup(body);
    tellMembersChanged(jid, {});
    // The creator's client takes the group from the create's answer; the others learn of it
    // from the service.
    for (const QJsonValue &value : members.value(jid)) {
        const QString name = value.toObject().value(kUsername).toString();
        if (!name.isEmpty() && name != signer)
            tellInvited(jid, name, value.toObject().value(kRole).toString());
    }
    return result(200);
}

ScriptedReply GroupsTestService::groupData(const QJsonObject &body, const QString &signer)
{
    const QJsonObject record = recordFor(body.value(kGroupJID).toString(), signer);
    // A known group's record always has at least its creation date, so an empty one can only mean
    // an unknown JID. A user outside the group still gets the record, with the role NONE.
    if (record.isEmpty())
        return result(kNoSuchGroup);
    QJsonObject reply = record;
    reply.insert(kResultCode, 200);
    return ScriptedReply::json(reply);
}

// The group's data as it stands, with the members it has now and the user's role.
QJsonObject GroupsTestService::recordFor(const QString &jid, const QString &username) const
{
    const auto found = data.constFind(jid);
    if (found == data.constEnd())
        return {};
    const QJsonArray current = members.value(jid);
    const QString role = roleIn(jid, username);
    // The count comes from the list as it is now, so it follows every joining and leaving.
    QJsonObject record{{kCreationDate, kCreationSeconds}, {kMembersCount, current.size()},
                       {kMyRole, role.isEmpty() ? kNoRole : role}};
    for (const QString &key : {kGroupJID, kGroupName, kDescription, kGroupAvatarURL, kGroupAvatarThumbnailURL})
        record.insert(key, found->value(key));
    return record;
}

QJsonArray GroupsTestService::groupsOf(const QString &username) const
{
    QJsonArray list;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QJsonObject record = recordFor(it.key(), username);
        // Relies on each key of `members` being in `data` too: the empty record of a JID missing
        // there has no role, which differs from NONE, and would be listed.
        if (record.value(kMyRole).toString() != kNoRole)
            list.append(record);
    }
    return list;
}

void GroupsTestService::addGroup(const QJsonObject &create)
{
    const QString jid = create.value(kGroupJID).toString();
    data.insert(jid, dataOf(create));
    members.insert(jid, arrayOf(create.value(kMembers)));
}

// Only the groups and their members are kept; the recorded requests and the leavers are not.
QJsonObject GroupsTestService::keptState() const
{
    QJsonArray kept;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        kept.append(QJsonObject{{kKeptData, it.value()}, {kMembers, members.value(it.key())}});
    return QJsonObject{{kKeptGroups, kept}};
}

bool GroupsTestService::restoreKeptState(const QJsonObject &state)
{
    // Checked before anything is cleared, so state that cannot be read leaves the present groups
    // alone. An empty array is valid and leaves no groups.
    if (!state.value(kKeptGroups).isArray())
        return false;
    data.clear();
    members.clear();
    for (const QJsonValue &value : state.value(kKeptGroups).toArray()) {
        const QJsonObject group = value.toObject().value(kKeptData).toObject();
        const QString jid = group.value(kGroupJID).toString();
        // A group without a JID has no key to be stored under; it is skipped and the rest are
        // still restored.
        if (jid.isEmpty())
            continue;
        data.insert(jid, group);
        members.insert(jid, value.toObject().value(kMembers).toArray());
    }
    return true;
}
