#pragma once

#include "testserver/TestHttpTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QString>

#include <functional>

class TestHttpServer;
class WebApiTestService;

// The private groups as the test server plays them: "Group Create" stores the group with
// the fields and members it was sent (every request kept, as the server received it);
// "Group Data" (also asked as "Group Data Add" and "Group Open Profile") answers a stored
// group's record, with the signed-in user's role from its member list; "Group Members Info"
// answers the group's current members with their profiles (the creator counts as having
// added the others); "Group Remove Member" takes a member out of that list, "Group Add
// Member" puts members in, "Group Leave" takes the signer out, "Group Change Data" (an
// admin's) changes the name, description and picture and "Group Change Role" (an admin's) a
// member's role, each kept for later records. Requests must be signed by an account of the
// web-API service, which is the asker. Installs its routes on the server given; owned by the
// test.
class GroupsTestService
{
public:
    GroupsTestService(TestHttpServer *server, const WebApiTestService *service);

    // The bodies of every accepted "Group Create", in order.
    QList<QJsonObject> createRequests() const { return created; }
    // The usernames of a group's current members, sorted; empty for an unknown group.
    QStringList memberNames(const QString &groupJid) const;
    // Whether the account left the group by its own "Group Leave" and was not added again:
    // its client's word that it left is still the group's.
    bool hasLeft(const QString &groupJid, const QString &username) const
    {
        return leavers.value(groupJid).contains(username);
    }
    // The bodies of every accepted "Group Remove Member", in order.
    QList<QJsonObject> removeRequests() const { return removed; }
    // The nickname the members' profiles carry for that user (else "Member " and the name).
    void setNickname(const QString &username, const QString &nickname) { nicknames.insert(username, nickname); }
    // A group made as an accepted "Group Create" with this body would make it.
    void addGroup(const QJsonObject &create);
    // The groups `username` is a member of, as "User List" names them (with the user's role).
    QJsonArray groupsOf(const QString &username) const;
    // Told after a group's members changed, with those who are no members any more.
    using MembersChanged = std::function<void(const QString &groupJid, const QStringList &gone)>;
    void setMembersChanged(const MembersChanged &changed) { membersChanged = changed; }
    // Told of each account a create or an addition made a member (the signer of a create
    // aside), with its role word: the service tells it so (`ServiceNotices::invite`).
    using Invited = std::function<void(const QString &groupJid, const QString &username, const QString &role)>;
    void setInvited(const Invited &invited) { this->invited = invited; }
    // Told of each member an administrator removed, with the administrator: the service
    // says so in the group's room in the administrator's name (`ServiceNotices::removal`).
    using Removed = std::function<void(const QString &groupJid, const QString &member, const QString &remover)>;
    void setRemoved(const Removed &removed) { this->removedBy = removed; }

    // The groups (their data and members) as JSON, and the service made to hold the groups
    // such JSON names (in place of what it held); false, holding nothing new, for JSON it
    // cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);

    // Result codes of the service besides success.
    static constexpr int kSignatureRefused = 311;
    static constexpr int kNotAllowed = 403;
    static constexpr int kNoSuchGroup = 404;
    static constexpr int kIncomplete = 400;
    static constexpr int kNoSuchMember = 405;

private:
    // A route's work on a request body signed by `signer`.
    using Handler = ScriptedReply (GroupsTestService::*)(const QJsonObject &request, const QString &signer);

    ScriptedReply create(const QJsonObject &request, const QString &signer);
    ScriptedReply groupData(const QJsonObject &request, const QString &signer);
    ScriptedReply membersInfo(const QJsonObject &request, const QString &signer);
    ScriptedReply removeMember(const QJsonObject &request, const QString &signer);
    ScriptedReply addMembers(const QJsonObject &request, const QString &signer);
    ScriptedReply leave(const QJsonObject &request, const QString &signer);
    ScriptedReply changeData(const QJsonObject &request, const QString &signer);
    ScriptedReply changeRole(const QJsonObject &request, const QString &signer);
    // The role word of a member of a group; empty for somebody who is not one.
    QString roleIn(const QString &groupJid, const QString &username) const;
    bool isAdmin(const QString &groupJid, const QString &username) const;
    // The "Group Data" keys of a group as `username` sees it; empty for an unknown group.
    QJsonObject recordFor(const QString &groupJid, const QString &username) const;
    void tellMembersChanged(const QString &groupJid, const QStringList &gone) const;
    void tellInvited(const QString &groupJid, const QString &username, const QString &role) const;

    const WebApiTestService *service;
    QList<QJsonObject> created;
    QList<QJsonObject> removed;
    // Each group's data (the fields of its create, as changed since) and its members as
    // the creates, additions, leaves and removals left them, by id.
    QHash<QString, QJsonObject> data;
    QHash<QString, QJsonArray> members;
    // Who left each group by "Group Leave", by id.
    QHash<QString, QSet<QString>> leavers;
    QHash<QString, QString> nicknames;
    MembersChanged membersChanged;
    Invited invited;
    Removed removedBy;
};
