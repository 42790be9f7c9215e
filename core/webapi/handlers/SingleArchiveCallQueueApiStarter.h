#pragma once

#include "managers/MessageIdTime.h"
#include "webapi/handlers/ArchiveCallResult.h"
#include "webapi/handlers/SingleApiStarter.h"
#include "webapi/handlers/StarterQueue.h"

// Pages a conversation's history in, one archive call at a time, for one of the archive
// procedures (group, one-to-one or bot chat). It remembers, per chat, the oldest message
// any page has shown, so that a request for older messages goes on from the true top of
// the history whatever anchor the caller had. Subclasses build the request fields and
// pass the answers on. Core thread only; nothing is stored.
class SingleArchiveCallQueueApiStarter : public SingleApiStarter
{
    Q_OBJECT

public:
    // What the server receives as the anchor of a follow-up page when the chat has no
    // recorded top message.
    static const QString PlaceholderAnchor;

    SingleArchiveCallQueueApiStarter(ApiProcedure::Type procedure, QObject *parent = nullptr);

    // Asks for one page; empty calls and calls already in flight or waiting are dropped.
    void startApiRequest(ArchiveCall ac);
    // Forgets every chat's recorded top message (the messaging client has reconnected).
    void clearArchiveReplacements();
    // The call in flight; empty when idle.
    ArchiveCall current() const { return m_queue.current(); }

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;

    virtual QHash<QString, QJsonValue> makeInputs(ArchiveCall call);
    // Both run with `current()` still set to the call answered.
    virtual void notifySuccess(ArchiveCallResult acr);
    virtual void notifyFailure(ArchiveCallResult acr, int outcome);

    // An anchored call continues from the chat's recorded top message; a call for the
    // newest page drops the record.
    void processTopMessageIdReplacement(ArchiveCall &ac);
    // Records the oldest of `messages` as the chat's top message when it is older than
    // the record.
    void processForFindingTopMessage(const QString &chatId, const QList<Message> &messages);
    // The oldest message (the first of equal times); false when there is none with an
    // id and a time.
    static bool findTopMessage(const QList<Message> &messages, MessageIdTime &top);

private:
    // Reads the page with the reader of this starter's procedure.
    bool readPage(const QJsonObject &reply, ArchiveCallResult &acr) const;
    void startCurrent();
    void startNext();

    QHash<QString, MessageIdTime> topMessageIds;
    StarterQueue<ArchiveCall> m_queue;
};
