#pragma once

#include "testserver/TestHttpTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The private groups as the test server plays them: "Group Create" stores the group with
// the fields and members it was sent (every request kept, as the server received it), and
// "Group Data" (also asked as "Group Data Add" and "Group Open Profile") answers a stored
// group's record, with the signed-in user's role from its member list. Requests must be
// signed for the web-API service's user. Installs its routes on the server given; owned by
// the test.
class GroupsTestService
{
public:
    GroupsTestService(TestHttpServer *server, const WebApiTestService *service);

    // The bodies of every accepted "Group Create", in order.
    QList<QJsonObject> createRequests() const { return created; }

    // Result codes of the service besides success.
    static constexpr int kSignatureRefused = 311;
    static constexpr int kNoSuchGroup = 404;
    static constexpr int kIncomplete = 400;

private:
    ScriptedReply create(const RecordedRequest &request);
    ScriptedReply groupData(const RecordedRequest &request) const;

    const WebApiTestService *service;
    QList<QJsonObject> created;
};
