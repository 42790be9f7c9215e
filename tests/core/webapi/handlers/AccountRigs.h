#pragma once

#include "HandlerRig.h"

#include "model/entity/Session.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/ContactApiHandler.h"
#include "webapi/handlers/GeneralApiHandler.h"
#include "webapi/handlers/OpenProfileApiHandler.h"

#include <QtTest>

// Session and profile replies as the server sends them, and the session and contact
// handlers as their managers see them, shared by the table tests and the server runs.

// "s1@300": session s1 last online at 300 s; "5" a number in place of a session.
inline QJsonValue sessionEntry(const QString &notation)
{
    if (notation == "5")
        return 5;
    return QJsonObject{{"Id", notation.section('@', 0, 0)},
                       {"Model", "phone"},
                       {"LastOnlineTime", notation.section('@', 1, 1)},
                       {"OnlineStatus", "1"}};
}

// A "Sessions" reply of comma-separated entries; "none" leaves the key out.
inline QJsonObject sessionsReply(const QString &entries)
{
    if (entries == "none")
        return {};
    QJsonArray list;
    for (const QString &entry : entries.split(',', Qt::SkipEmptyParts))
        list.append(sessionEntry(entry));
    return {{ApiKeys::Sessions, list}};
}

// The sessions handler as the chat manager sees it: answers as "CMD_ActiveSessions [s2 s1]",
// "CMD_DeactivateSession d1".
struct GeneralRig : HandlerRig<GeneralApiHandler>
{
    GeneralRig()
    {
        QObject::connect(&handler, &GeneralApiHandler::commandResponse,
                         [this](Command command, QVariant output) {
                             QString payload = output.toString();
                             if (output.canConvert<QList<Session>>()) {
                                 QStringList ids;
                                 for (const Session &s : output.value<QList<Session>>())
                                     ids << (s.id().isEmpty() ? QStringLiteral("-") : s.id());
                                 payload = '[' + ids.join(' ') + ']';
                             }
                             hear(EnumNames::command(command) + ' ' + payload);
                         });
    }

    // "list", "end d1".
    void ask(const QString &step)
    {
        if (step == "list")
            handler.startActiveSessions();
        else
            handler.startDeactivateSession(step.section(' ', 1, 1));
    }

    // Asks, "ok ActiveSessions s1@300,s2@100" (a sessions reply), "ok DeactivateSession",
    // "fail DeactivateSession".
    void play(const QString &script)
    {
        HandlerRig::play(
            script, [this](const QString &step) { ask(step); },
            [](int, const QString &entries) { return sessionsReply(entries); });
    }
};

inline QJsonObject contactsReply(const QStringList &ids)
{
    QJsonArray members;
    for (const QString &id : ids)
        members.append(id == "5" ? QJsonValue(5)
                                 : QJsonValue(Contact(id, "0912" + id, "first " + id, "").toJson()));
    return {{ApiKeys::Members, members}};
}

// The contact handler with a clock the test moves: "ask u1", "wait 5000",
// "ok UserOpenProfile u1+u2" (a reply listing those contacts; "-" none),
// "fail UserOpenProfile".
struct ContactRig : HandlerRig<ContactApiHandler>
{
    qint64 now = 1700000000000;

    ContactRig()
    {
        handler.openProfileApiHandler()->setClock([this] { return now; });
        QObject::connect(&handler, &ContactApiHandler::openProfileContactReceived,
                         [this](Contact contact) { hear("profile " + contact.memberID()); });
    }

    void ask(const QString &step)
    {
        const QString arg = step.section(' ', 1, 1);
        if (step.startsWith("wait"))
            now += arg.toLongLong();
        else
            handler.startUserOpenProfile(arg == "-" ? QString() : arg);
    }

    void play(const QString &script)
    {
        HandlerRig::play(
            script, [this](const QString &step) { ask(step); },
            [](int, const QString &ids) {
                return contactsReply(ids == "-" ? QStringList() : ids.split('+'));
            });
    }
};
