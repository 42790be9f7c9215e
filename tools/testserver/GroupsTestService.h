#pragma once

#include "testserver/TestHttpTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The private groups as the test server plays them: "Group Create" stores the group with
// the fields and members it was sent (every request kept, as the server received it);
// "Group Data" (also asked as "Group Data Add" and "Group Open Profile") answers a stored
// group's record, with the signed-in user's role from its member list; "Group Members Info"
// answers the group's current members with their profiles (the creator counts as having
// added the others); "Group Remove Member" takes a member out of that list. Requests must be
// signed for the web-API service's user. Installs its routes on the server given; owned by
// the test.
class GroupsTestService
{
public:
    GroupsTestService(TestHttpServer *server, const WebApiTestService *service);

    // The bodies of every accepted "Group Create", in order.
    QList<QJsonObject> createRequests() const { return created; }
    // The usernames of a group's current members, sorted; empty for an unknown group.
    QStringList memberNames(const QString &groupJid) const;
    // The bodies of every accepted "Group Remove Member", in order.
    QList<QJsonObject> removeRequests() const { return removed; }
    // The nickname the members' profiles carry for that user (else "Member " and the name).
    void setNickname(const QString &username, const QString &nickname) { nicknames.insert(username, nickname); }
    // A group made as an accepted "Group Create" with this body would make it.
    void addGroup(const QJsonObject &create);
    // The groups `username` is a member of, as "User List" names them (with the user's role).
    QJsonArray groupsOf(const QString &username) const;

    // Result codes of the service besides success.
    static constexpr int kSignatureRefused = 311;
    static constexpr int kNoSuchGroup = 404;
    static constexpr int kIncomplete = 400;
    static constexpr int kNoSuchMember = 405;

private:
    ScriptedReply create(const RecordedRequest &request);
    ScriptedReply groupData(const RecordedRequest &request) const;
    ScriptedReply membersInfo(const RecordedRequest &request) const;
    ScriptedReply removeMember(const RecordedRequest &request);
    // The latest create of that group, or null.
    const QJsonObject *latestCreate(const QString &groupJid) const;
    // The "Group Data" keys of a group as `username` sees it; empty for an unknown group.
    QJsonObject recordFor(const QString &groupJid, const QString &username) const;

    const WebApiTestService *service;
    QList<QJsonObject> created;
    QList<QJsonObject> removed;
    // Each group's members as the creates and removals left them.
    QHash<QString, QJsonArray> members;
    QHash<QString, QString> nicknames;
};
