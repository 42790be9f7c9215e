#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

class TestHttpServer;
class WebApiTestService;

// The user's conversation list as the test server plays it: each conversation is a wire
// entry stamped with the server time of its last change. "Conversation List" answers
// every conversation, "Conversation Update" those changed after its "FromTimestamp", a
// removed one as a "DELETED" entry; both carry the server time as "RequestTime". Each
// change moves the server's clock on by one millisecond. A conversation is every account's
// unless it is put for one account only. Requests must be signed by an account of the
// web-API service. Installs its routes on the server given; owned by the test.
class ConversationListTestService
{
public:
    // What an update without a decimal "FromTimestamp" gets.
    static constexpr int kBadRequest = 330;

    ConversationListTestService(TestHttpServer *server, const WebApiTestService *service);

    void setClock(qint64 now) { clock = now; }
    qint64 now() const { return clock; }
    // Adds or replaces the conversation with this entry's "Id" (its part before any "@"),
    // in every account's list or, with `owner`, in that account's only.
    void putConversation(const QJsonObject &entry, const QString &owner = QString());
    // Takes the conversation out of the list; updates report it as deleted.
    void removeConversation(const QString &id, const QString &owner = QString());

private:
    struct Entry {
        QJsonObject json;
        // Its compact JSON text, made once: a list of tens of thousands is answered by
        // joining texts, not by writing every object again.
        QByteArray text;
        qint64 changedAt = 0;
        bool removed = false;
    };

    ScriptedReply list(const RecordedRequest &request) const;
    ScriptedReply update(const RecordedRequest &request) const;
    ScriptedReply answer(const QString &signer, qint64 changedAfter, bool withRemoved) const;

    const WebApiTestService *service;
    // By owner ("" for every account's), then by id.
    QHash<QString, QHash<QString, Entry>> entries;
    qint64 clock = 1700000000000;
};
