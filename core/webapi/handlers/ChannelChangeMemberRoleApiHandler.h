#pragma once

#include "model/command/Command.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/message/Message.h"
#include "webapi/handlers/RequestSlot.h"
#include "webapi/handlers/SingleApiStarter.h"

#include <QVariant>

// Changes one channel member's role at a time ("Channel Change Role"); once the server
// has accepted a change it answers the interface and hands out the role-change control
// message for the member. A child starter of `ChannelApiHandler`, which relays both
// signals. Core thread.
class ChannelChangeMemberRoleApiHandler : public SingleApiStarter
{
    Q_OBJECT

public:
    explicit ChannelChangeMemberRoleApiHandler(QObject *parent = nullptr);

    // Asks for one role change; an empty change, or one already in flight or waiting
    // (same channel, member and role), is dropped.
    void startApiRequest(const ChannelMemberRole &change);

signals:
    // The control message that tells the member, to send over the messaging connection.
    void sendXmppMessage(Message msg);
    void commandResponse(Command command, QVariant var);

protected:
    void processSuccess(QJsonObject reply) override;
    // A failed change is dropped without an answer; the next waiting one goes.
    void processFailure(int outcome) override;

private:
    // The notice of an accepted change, addressed to the member.
    static Message roleChangeMessage(const ChannelMemberRole &change);

    RequestSlot<ChannelMemberRole> m_changes;
};
