#include "testserver/GroupsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

namespace {

const char kCreatePath[] = "/GAPI/privatechat/create/";
const char kGroupDataPath[] = "/GAPI/privatechat/groupdata/";
const char kMembersInfoPath[] = "/GAPI/privatechat/getmembersinfo/";
const char kRemoveMemberPath[] = "/GAPI/privatechat/removemember/";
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
const QString kAddedByMe = QStringLiteral("AddedByMe");
const QString kLastActivity = QStringLiteral("LastActivity");
const QString kProfile = QStringLiteral("Profile");
const QString kMemberID = QStringLiteral("MemberID");
const QString kNickname = QStringLiteral("Nickname");
const QString kNoRole = QStringLiteral("NONE");
constexpr int kCreationSeconds = 1700000000;
constexpr int kLastActivitySeconds = 1700000500;

ScriptedReply result(int code)
{
    return ScriptedReply::json({{kResultCode, code}});
}

} // namespace

GroupsTestService::GroupsTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    server->setRoute(kCreatePath, [this](const RecordedRequest &r) { return create(r); });
    server->setRoute(kGroupDataPath, [this](const RecordedRequest &r) { return groupData(r); });
    server->setRoute(kMembersInfoPath, [this](const RecordedRequest &r) { return membersInfo(r); });
    server->setRoute(kRemoveMemberPath, [this](const RecordedRequest &r) { return removeMember(r); });
}

const QJsonObject *GroupsTestService::latestCreate(const QString &groupJid) const
{
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (it->value(kGroupJID).toString() == groupJid)
            return &*it;
    }
    return nullptr;
}

QStringList GroupsTestService::memberNames(const QString &groupJid) const
{
    QStringList names;
    for (const QJsonValue &member : members.value(groupJid))
        names << member.toObject().value(kUsername).toString();
    names.sort();
    return names;
}

ScriptedReply GroupsTestService::membersInfo(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    const QString jid = body.value(kGroupJID).toString();
    const QJsonObject *group = latestCreate(jid);
    if (!group)
        return result(kNoSuchGroup);
    const QString asker = body.value(kUsername).toString();
    const QString creator = group->value(kUsername).toString();
    QJsonArray list;
    for (const QJsonValue &value : members.value(jid)) {
        const QString name = value.toObject().value(kUsername).toString();
        const QString nickname = nicknames.value(name, QStringLiteral("Member ") + name);
        list.append(QJsonObject{{kUsername, name},
                                {kRole, value.toObject().value(kRole)},
                                {kAddedByMe, asker == creator && name != asker ? 1 : 0},
                                {kLastActivity, kLastActivitySeconds},
                                {kProfile, QJsonObject{{kMemberID, name}, {kNickname, nickname}}}});
    }
    return ScriptedReply::json({{kResultCode, 200}, {kMembers, list}});
}

ScriptedReply GroupsTestService::removeMember(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    const QString jid = body.value(kGroupJID).toString();
    if (!members.contains(jid))
        return result(kNoSuchGroup);
    QJsonArray &list = members[jid];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(kUsername).toString() == body.value(kMemberUsername).toString()) {
            list.removeAt(i);
            removed.append(body);
            return result(200);
        }
    }
    return result(kNoSuchMember);
}

ScriptedReply GroupsTestService::create(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    if (body.value(kGroupJID).toString().isEmpty() || body.value(kGroupName).toString().isEmpty())
        return result(kIncomplete);
    created.append(body);
    members.insert(body.value(kGroupJID).toString(), body.value(kMembers).toArray());
    return result(200);
}

ScriptedReply GroupsTestService::groupData(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    const QJsonObject record = recordFor(body.value(kGroupJID).toString(), body.value(kUsername).toString());
    if (record.isEmpty())
        return result(kNoSuchGroup);
    QJsonObject reply = record;
    reply.insert(kResultCode, 200);
    return ScriptedReply::json(reply);
}

// The latest create of that id holds, with the members it has now and the user's role.
QJsonObject GroupsTestService::recordFor(const QString &jid, const QString &username) const
{
    const QJsonObject *it = latestCreate(jid);
    if (!it)
        return {};
    const QJsonArray current = members.value(jid);
    QString myRole = kNoRole;
    for (const QJsonValue &member : current) {
        if (member.toObject().value(kUsername).toString() == username)
            myRole = member.toObject().value(kRole).toString();
    }
    QJsonObject record{{kCreationDate, kCreationSeconds}, {kMembersCount, current.size()}, {kMyRole, myRole}};
    for (const QString &key : {kGroupJID, kGroupName, kDescription, kGroupAvatarURL, kGroupAvatarThumbnailURL})
        record.insert(key, it->value(key));
    return record;
}

QJsonArray GroupsTestService::groupsOf(const QString &username) const
{
    QJsonArray list;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        const QJsonObject record = recordFor(it.key(), username);
        if (record.value(kMyRole).toString() != kNoRole)
            list.append(record);
    }
    return list;
}

void GroupsTestService::addGroup(const QJsonObject &create)
{
    created.append(create);
    members.insert(create.value(kGroupJID).toString(), create.value(kMembers).toArray());
}
