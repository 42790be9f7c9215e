#pragma once

#include "testserver/TestHttpTypes.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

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
    // The entry of the conversation `id` (its bare id) as the account `owner` is answered
    // it; empty when there is none.
    QJsonObject conversation(const QString &id, const QString &owner = QString()) const
    {
        return entries.value(owner).value(id).json;
    }
    // The conversations of every account (and the clock) as JSON, and the service made to hold what such JSON names (in
    // place of what it held); false, holding nothing new, for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);
    // Run before each list or update is answered (the chat server's record read on, say).
    void setBeforeAnswer(const std::function<void()> &before) { beforeAnswer = before; }

    // A conversation's last message as its entry names it: the stanza the chat server
    // delivers, its fields as bodies keyed by "xml:lang" (`keys`, in order) after the text.
    static QString stanzaText(const QString &type, const QString &from, const QString &to, const QString &id,
                              const QString &body, const QList<QPair<QString, QString>> &keys);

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
    std::function<void()> beforeAnswer;
};
