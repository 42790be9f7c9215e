#pragma once

#include "testserver/TestHttpTypes.h"

class ChannelTestService;
class GroupsTestService;
class TestHttpServer;
class WebApiTestService;

// "User List" as the test server plays it: the private groups ("PrivateGroups") and the
// channels ("Channels") the signer of the request belongs to, each with the signer's role,
// from the groups and channels services given (either may be missing). Requests must be
// signed by an account of the web-API service. Installs its route on the server given;
// owned by the test.
class UserListTestService
{
public:
    UserListTestService(TestHttpServer *server, const WebApiTestService *service, const GroupsTestService *groups,
                        const ChannelTestService *channels);

private:
    ScriptedReply list(const RecordedRequest &request) const;

    const WebApiTestService *service;
    const GroupsTestService *groups;
    const ChannelTestService *channels;
};
