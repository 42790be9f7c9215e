/*
 * Answers the user-list request by joining two other services: the web-API service names the
 * signer, and the groups and channels services supply that signer's entries. Nothing is stored
 * here, so each reply shows their state at that moment.
 */
#include "testserver/UserListTestService.h"

#include "testserver/ChannelTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonArray>

namespace {

const QByteArray kPath = "/GAPI/user/getlist/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kPrivateGroups = QStringLiteral("PrivateGroups");
const QString kChannels = QStringLiteral("Channels");
constexpr int kSignatureRefused = 311;

} // namespace

UserListTestService::UserListTestService(TestHttpServer *server, const WebApiTestService *service,
                                         const GroupsTestService *groups, const ChannelTestService *channels)
    : service(service), groups(groups), channels(channels)
{
    // The route captures `this`, so this object must live as long as the server may call it.
    server->setRoute(kPath, [this](const RecordedRequest &request) { return list(request); });
}

ScriptedReply UserListTestService::list(const RecordedRequest &request) const
{
    const QString signer = service->signerOf(request.json());
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    // A null service gives an empty array, so both keys are present in every successful reply.
    return ScriptedReply::json({{kResultCode, 200},
                                {kPrivateGroups, groups ? groups->groupsOf(signer) : QJsonArray()},
                                {kChannels, channels ? channels->channelsOf(signer) : QJsonArray()}});
}
