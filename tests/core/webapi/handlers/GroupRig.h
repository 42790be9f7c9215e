#pragma once

#include "ArchiveFixtures.h"
#include "HandlerRig.h"

#include "model/entity/MemberRole.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/GroupApiHandler.h"

#include <QtTest>

// Group replies as the server sends them, and the group handler as the group manager sees
// it, shared by the table tests and the runs against the test server.

inline QJsonObject groupReply(const QString &jid)
{
    GroupInfo info;
    info.setGroupJID(jid);
    info.setGroupName(QStringLiteral("name of ") + jid);
    info.setDescription(QStringLiteral("about ") + jid);
    info.setCreationDate(1700000000);
    info.setMyRole(MemberRole::Member);
    return info.toJson();
}

inline QJsonObject member(const QString &username, MemberRole::Type role)
{
    GroupMember m(username);
    m.setRole(role);
    return m.toJson();
}

inline QJsonObject membersReply(const QJsonValue &members)
{
    return {{ApiKeys::Members, members}};
}

// The group handler with what it sends and what it tells the group manager, as text.
struct GroupRig : HandlerRig<GroupApiHandler>
{
    GroupRig()
    {
        auto hear = [this](const QString &line) { this->hear(line); };
        QObject::connect(&handler, &GroupApiHandler::groupDataReceived,
                         [=](GroupInfo info) { hear("data " + info.groupJID()); });
        QObject::connect(&handler, &GroupApiHandler::groupDataToAddReceived,
                         [=](GroupInfo info) { hear("add " + info.groupJID()); });
        QObject::connect(&handler, &GroupApiHandler::groupOpenProfile,
                         [=](GroupInfo info) { hear("profile " + info.groupJID()); });
        QObject::connect(&handler, &GroupApiHandler::groupJoinedByLink,
                         [=](QString jid) { hear("joined " + jid); });
        QObject::connect(&handler, &GroupApiHandler::groupLeaveReceived,
                         [=](QString jid) { hear("left " + jid); });
        QObject::connect(&handler, &GroupApiHandler::groupArchiveReceived,
                         [=](ArchiveCallResult acr) {
                             hear("archive " + ArchiveFixtures::resultText(acr));
                         });
        QObject::connect(&handler, &GroupApiHandler::groupMembersInfoReceived,
                         [=](QString id, QHash<QString, GroupMember> members) {
                             QStringList names;
                             for (const GroupMember &m : members)
                                 names << m.username() + ':' + memberRoleToString(m.role());
                             names.sort();
                             hear(QStringLiteral("members %1 [%2]").arg(id, names.join(',')));
                         });
    }

    // "data g1", "add g1", "members g1", "archive g1 m7 50", "join g1 t1", "profile g1",
    // "leave g1"; "-" stands for an empty text.
    void ask(const QString &line)
    {
        const QStringList w = line.split(' ');
        auto word = [&](int i) { return w.value(i) == "-" ? QString() : w.value(i); };
        const QString verb = w.value(0);
        if (verb == "data")
            handler.startGroupData(word(1));
        else if (verb == "add")
            handler.startGroupDataAndAdd(word(1));
        else if (verb == "members")
            handler.startGroupMembersInfo(word(1));
        else if (verb == "archive")
            handler.startGroupArchive(word(1), word(2), w.value(3).toInt());
        else if (verb == "profile")
            handler.startGroupOpenProfile(word(1));
        else if (verb == "leave")
            handler.startGroupLeave(word(1));
        else if (verb == "join") {
            GroupLookup lookup;
            lookup.setJid(word(1));
            lookup.setJoinToken(word(2));
            lookup.setName(word(3));
            handler.startGroupJoinByLink(lookup);
        } else
            QFAIL(qPrintable("unknown step " + line));
    }


    // Steps: an ask (above), "ok GroupData" (an empty reply) or "fail GroupData".
    void play(const QString &script)
    {
        HandlerRig::play(
            script, [this](const QString &step) { ask(step); },
            [](int, const QString &) { return QJsonObject(); });
    }
};
