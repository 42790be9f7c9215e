#pragma once

#include "model/entity/GroupLookup.h"
#include "webapi/handlers/SingleApiStarter.h"

#include <QList>

// Joins groups found through invitation links ("Group Join By Link"), one lookup at a
// time in the order asked. Owned by `GroupApiHandler`.
class GroupJoinByLinkApiHandler : public SingleApiStarter
{
    Q_OBJECT

public:
    explicit GroupJoinByLinkApiHandler(QObject *parent = nullptr);

    // Asks to join the lookup's group with its join token. Ignored without a JID, or when
    // the same JID and token are in flight or the same lookup is waiting.
    void startApiRequest(const GroupLookup &lookup);

signals:
    // The user is now a member of group `jid`; not emitted on failure.
    void groupJoinedByLink(QString jid);

protected:
    void processSuccess(QJsonObject reply) override;
    void processFailure(int outcome) override;
    // "GroupJID" and "JoinToken" of the lookup.
    virtual QHash<QString, QJsonValue> makeInputs(GroupLookup lookup);

private:
    bool isBusy() const { return !current.jid().isEmpty(); }
    bool isPending(const GroupLookup &lookup) const;
    void startCurrent();
    void startNext();

    GroupLookup current;
    QList<GroupLookup> queue;
};
