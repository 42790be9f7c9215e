#pragma once

#include "localstack/ProsodyRig.h"
#include "testserver/ChannelTestService.h"
#include "testserver/ChatArchiveTestService.h"
#include "testserver/ContactsTestService.h"
#include "testserver/ConversationFeed.h"
#include "testserver/ConversationListTestService.h"
#include "testserver/GroupsTestService.h"
#include "testserver/UserListTestService.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The service's lists and archives on the test web API, answered from the chat server's
// record of what it routed, as the real service answers them: what a whole-program test on
// prosody needs beside the chat server once a restart or a new sign-in asks the service.
// Make it on the web API's server, `recordInto` the rig before the rig starts and
// `startFeed` once it runs. Header only. Test thread.
class RecordedServices
{
public:
    RecordedServices(TestHttpServer *server, const WebApiTestService *service)
        : archive(std::make_unique<ChatArchiveTestService>(server, service))
        , conversations(std::make_unique<ConversationListTestService>(server, service))
        , contacts(std::make_unique<ContactsTestService>(server, service))
        , groups(std::make_unique<GroupsTestService>(server, service))
        , channels(std::make_unique<ChannelTestService>(server, service))
        , userList(std::make_unique<UserListTestService>(server, service, groups.get(), channels.get()))
    {
    }

    // The rig records what it routes in this object's folder, which the chat server's own
    // user may write (run as root, the server is not root: the test's sandbox is root's
    // alone); false when the folder could not be made so.
    bool recordInto(ProsodyRig &rig)
    {
        if (!recordFolder.isValid()
            || !QFile::setPermissions(recordFolder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                               | QFileDevice::WriteOther | QFileDevice::ExeOther))
            return false;
        rig.setMessageRecord(recordPath());
        return true;
    }

    QString recordPath() const { return recordFolder.filePath(QStringLiteral("record.jsonl")); }

    // The feed that reads the record into the lists and archives, on the running rig's hosts.
    void startFeed(const ProsodyRig &rig)
    {
        feed = std::make_unique<ConversationFeed>(recordPath(),
                                                  ConversationFeed::Hosts{rig.host(), rig.roomHost(), rig.botHost()},
                                                  archive.get(), conversations.get(), groups.get(), channels.get());
    }

    QTemporaryDir recordFolder{QStringLiteral("/tmp/kelvani-record-XXXXXX")};
    std::unique_ptr<ChatArchiveTestService> archive;
    std::unique_ptr<ConversationListTestService> conversations;
    std::unique_ptr<ContactsTestService> contacts;
    std::unique_ptr<GroupsTestService> groups;
    std::unique_ptr<ChannelTestService> channels;
    std::unique_ptr<UserListTestService> userList;
    std::unique_ptr<ConversationFeed> feed;
};
