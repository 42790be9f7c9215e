/*
 * Sends channel role changes one by one through a request slot and reports each accepted one
 * twice: as a command answer and as a control message built from the request. A change enters the
 * slot, which sends it with the lambda given in the constructor. Either outcome ends in `finish`,
 * which frees the slot for the next waiting change.
 */
#include "webapi/handlers/ChannelChangeMemberRoleApiHandler.h"

#include "model/control/ChannelControlMessages.h"
#include "webapi/ApiKeys.h"

ChannelChangeMemberRoleApiHandler::ChannelChangeMemberRoleApiHandler(QObject *parent)
    : SingleApiStarter(ApiProcedure::ChannelChangeRole, parent)
    , m_changes([this](const ChannelMemberRole &change) {
        emit start(procedure(), {
                                        {ApiKeys::ChannelID, change.channelID()},
                                        {ApiKeys::MemberUsername, change.username()},
                                        {ApiKeys::MemberNewRole, memberRoleToString(change.role())},
                                });
    })
{
}

void ChannelChangeMemberRoleApiHandler::startApiRequest(const ChannelMemberRole &change)
{
    m_changes.enter(change);
}

void ChannelChangeMemberRoleApiHandler::processSuccess(QJsonObject)
{
    // A success that arrives with nothing in flight announces nothing.
    if (m_changes.isBusy()) {
        // Copied before the emits and `finish`, so both signals carry the same change.
        const ChannelMemberRole change = m_changes.current();
        emit commandResponse(CMD_ChannelChangeMemberRole, QVariant::fromValue(change));
        emit sendXmppMessage(roleChangeMessage(change));
    }
    m_changes.finish();
}

void ChannelChangeMemberRoleApiHandler::processFailure(int)
{
    m_changes.finish();
}

Message ChannelChangeMemberRoleApiHandler::roleChangeMessage(const ChannelMemberRole &change)
{
    // The reply does not say which role the member had; promotion is from member, every
    // other change from admin.
    const int oldRole = change.role() == MemberRole::Admin ? MemberRole::Member : MemberRole::Admin;
    // Setting a member to Admin gives new Admin, old Member; setting one to Member gives old
    // Admin.
    ChannelMembershipChangeRoleMessage notice;
    notice.setChannelId(change.channelID());
    notice.setSecondaryUserId(change.username());
    notice.setNewRole(change.role());
    notice.setOldRole(oldRole);
    Message message;
    message.setContent(notice);
    return message;
}
