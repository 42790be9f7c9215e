#include "testserver/GroupsTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

namespace {

const char kCreatePath[] = "/GAPI/privatechat/create/";
const char kGroupDataPath[] = "/GAPI/privatechat/groupdata/";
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
const QString kNoRole = QStringLiteral("NONE");
constexpr int kCreationSeconds = 1700000000;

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
}

ScriptedReply GroupsTestService::create(const RecordedRequest &request)
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    if (body.value(kGroupJID).toString().isEmpty() || body.value(kGroupName).toString().isEmpty())
        return result(kIncomplete);
    created.append(body);
    return result(200);
}

ScriptedReply GroupsTestService::groupData(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    if (!service->signatureHolds(body))
        return result(kSignatureRefused);
    const QString jid = body.value(kGroupJID).toString();
    // The latest create of that id holds.
    for (auto it = created.crbegin(); it != created.crend(); ++it) {
        if (it->value(kGroupJID).toString() != jid)
            continue;
        const QJsonArray members = it->value(kMembers).toArray();
        QString myRole = kNoRole;
        for (const QJsonValue &member : members) {
            if (member.toObject().value(kUsername).toString() == body.value(kUsername).toString())
                myRole = member.toObject().value(kRole).toString();
        }
        QJsonObject reply{{kResultCode, 200},
                          {kCreationDate, kCreationSeconds},
                          {kMembersCount, members.size()},
                          {kMyRole, myRole}};
        for (const QString &key : {kGroupJID, kGroupName, kDescription, kGroupAvatarURL, kGroupAvatarThumbnailURL})
            reply.insert(key, it->value(key));
        return ScriptedReply::json(reply);
    }
    return result(kNoSuchGroup);
}
