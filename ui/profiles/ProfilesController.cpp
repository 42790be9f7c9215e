/*
 * Routes server answers to the profile pages and passes the pages' own commands back out.
 * processResponse() looks the command up in a table and calls one handler. Handlers for an opened
 * profile create the page if needed, fill it and show it, while those for a change touch a page
 * only if it already exists. A notice that a group or channel changed carries just an id: if that
 * page is the active popup, the profile is requested again, and the answer comes back through the
 * handler that opens it.
 */
#include "profiles/ProfilesController.h"

#include "kit/PopupManager.h"
#include "kit/UiScale.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/ChannelMemberRole.h"
#include "model/entity/ChannelMembersReply.h"
#include "model/entity/GroupInfo.h"
#include "model/entity/GroupInfoMembers.h"
#include "model/entity/LastSeen.h"
#include "profiles/BotProfile.h"
#include "profiles/ChannelProfileAdmin.h"
#include "profiles/ChannelProfileNormal.h"
#include "profiles/ContactProfile.h"
#include "profiles/GroupProfile.h"
#include "profiles/GroupMembersWidget.h"

#include <QHash>

namespace {

using Action = void (ProfilesController::*)(const QVariant &);

} // namespace

// Created on the first call and never deleted. The constructor scales the page sizes, so the scale
// factor in force at that first call is the one they keep.
ProfilesController *ProfilesController::instance()
{
    static ProfilesController *controller = new ProfilesController;
    return controller;
}

ProfilesController::ProfilesController()
    : m_pageSize(scale(QSize(390, 570)))
    , m_botPageSize(scale(QSize(390, 450)))
    , m_adminPageSize(scale(QSize(390, 750)))
{
}

// Creates the page on first use, or again if it was destroyed, since the slot is a QPointer and
// then reads null. The connection is made only along with a new page; making it on every call
// would send each command several times.
template<typename Page>
Page *ProfilesController::page(QPointer<Page> &slot, const QSize &maximum)
{
    if (!slot) {
        slot = new Page;
        slot->setMaximumSize(maximum);
        slot->hide();
        connect(slot, &Page::command, this, &ProfilesController::command);
    }
    return slot;
}

ContactProfile *ProfilesController::contactProfile()
{
    // Tested before page() runs, because page() fills the slot and the test would then fail even
    // for a new page. This ties the extra connection to the creation, so one click on a reused
    // page starts one conversation.
    if (!m_contactProfile)
        connect(page(m_contactProfile, m_pageSize), &ContactProfile::startMessaging, this,
                &ProfilesController::startMessaging);
    return m_contactProfile;
}

GroupProfile *ProfilesController::groupProfile()
{
    return page(m_groupProfile, m_pageSize);
}

ChannelProfileNormal *ProfilesController::channelProfileNormal()
{
    return page(m_channelProfileNormal, m_pageSize);
}

ChannelProfileAdmin *ProfilesController::channelProfileAdmin()
{
    return page(m_channelProfileAdmin, m_adminPageSize);
}

BotProfile *ProfilesController::botProfile()
{
    return page(m_botProfile, m_botPageSize);
}

void ProfilesController::showPage(AbstractPopUp *page)
{
    // A refresh of the page on view arrives the same way as a first opening. Its data is already
    // set by then, so there is nothing to show again.
    if (PopupManager::activePopUp() == page)
        return;
    PopupManager::showPopUp(page, true);
}

void ProfilesController::showContactProfile(const Contact &contact)
{
    ContactProfile *shown = contactProfile();
    // Filled before it is shown, so the page does not appear with the previous contact.
    shown->setContact(contact);
    showPage(shown);
}

// The user's role in the channel picks the page: Owner and Admin get the one for administration,
// None, Member and Visitor the normal one. A role outside these five opens nothing. The two pages
// are separate objects, each with a record of its own.
void ProfilesController::showChannelProfile(const ChannelInfo &channel)
{
    switch (channel.myRole()) {
    case MemberRole::Owner:
    case MemberRole::Admin: {
        ChannelProfileAdmin *shown = channelProfileAdmin();
        shown->setChannelInfo(channel);
        showPage(shown);
        break;
    }
    case MemberRole::None:
    case MemberRole::Member:
    case MemberRole::Visitor: {
        ChannelProfileNormal *shown = channelProfileNormal();
        shown->setChannelInfo(channel);
        showPage(shown);
        break;
    }
    default:
        break;
    }
}

void ProfilesController::processResponse(Command command, QVariant response)
{
    // Built once, on the first answer. The three contact commands share one handler because each
    // of them carries a whole contact.
    static const QHash<int, Action> routes = {
        {CMD_AddContact, &ProfilesController::contactUpdated},
        {CMD_EditContact, &ProfilesController::contactUpdated},
        {CMD_ContactChanged, &ProfilesController::contactUpdated},
        {CMD_LastSeen, &ProfilesController::lastSeen},
        {CMD_ChannelRemoveMember, &ProfilesController::channelMemberRemoved},
        {CMD_ChannelChangeMemberRole, &ProfilesController::channelMemberRoleChanged},
        {CMD_ChannelGetMembers, &ProfilesController::channelMembers},
        {CMD_ChannelOpenProfile, &ProfilesController::channelOpened},
        {CMD_ChannelDataUpdate, &ProfilesController::channelDataUpdated},
        {CMD_ChannelEdit, &ProfilesController::channelEdited},
        {CMD_GroupMembersInfo, &ProfilesController::groupMembers},
        {CMD_GroupRemoveMember, &ProfilesController::groupMemberRemovalAnswered},
        {CMD_GroupEdit, &ProfilesController::groupEdited},
        {CMD_GroupOpenProfile, &ProfilesController::groupOpened},
        {CMD_GroupDataUpdate, &ProfilesController::groupDataUpdated},
        {CMD_MuteConversation, &ProfilesController::muteChanged},
        {CMD_BotDataUpdated, &ProfilesController::botDataUpdated},
        {CMD_BotOpenProfile, &ProfilesController::botOpened},
    };
    // A command missing from the table gives null and is dropped silently, so a new kind of answer
    // needs an entry here as well as a handler.
    const Action action = routes.value(command, nullptr);
    if (action)
        (this->*action)(response);
}

// Updates the page if it was ever made, shown or not, and does not create it. The same holds for
// the other handlers that only test their page pointer.
void ProfilesController::contactUpdated(const QVariant &response)
{
    if (m_contactProfile)
        m_contactProfile->updateContact(qvariant_cast<Contact>(response));
}

void ProfilesController::lastSeen(const QVariant &response)
{
    if (!m_contactProfile)
        return;
    const LastSeen seen = qvariant_cast<LastSeen>(response);
    // The user's id goes along with the time and the presence; the handler itself does not compare
    // it with the contact on the page.
    m_contactProfile->setLastSeenTime(seen.userId(), seen.dateTime(), seen.presence());
}

void ProfilesController::channelMemberRemoved(const QVariant &response)
{
    if (m_channelProfileAdmin)
        m_channelProfileAdmin->memberRemoved(qvariant_cast<ChannelMemberRole>(response));
}

void ProfilesController::channelMemberRoleChanged(const QVariant &response)
{
    if (m_channelProfileAdmin)
        m_channelProfileAdmin->memberRoleChanged(qvariant_cast<ChannelMemberRole>(response));
}

void ProfilesController::channelMembers(const QVariant &response)
{
    if (m_channelProfileAdmin)
        m_channelProfileAdmin->setMemberProfile(qvariant_cast<ChannelMembersReply>(response));
}

void ProfilesController::groupMembers(const QVariant &response)
{
    if (m_groupProfile)
        m_groupProfile->setGroupinfoMembers(qvariant_cast<GroupInfoMembers>(response));
}

void ProfilesController::groupMemberRemovalAnswered(const QVariant &response)
{
    // A payload that cannot be read as a boolean counts as false.
    if (m_groupProfile)
        m_groupProfile->memberList()->removalAnswered(response.toBool());
}

void ProfilesController::groupEdited(const QVariant &response)
{
    // The group's id and the result code as decimal text; any other shape changes nothing.
    const QStringList answer = response.toStringList();
    // The size is tested before at(1) is used, which needs a second element to exist.
    if (answer.size() != 2 || !m_groupProfile)
        return;
    bool decimal = false;
    // With base 10 only a plain decimal number passes: "200" gives 200, while "0x1F", "abc" or an
    // empty text leaves decimal false and nothing is reported.
    const int code = answer.at(1).toInt(&decimal, 10);
    if (decimal)
        m_groupProfile->groupEditResult(code);
}

void ProfilesController::groupOpened(const QVariant &response)
{
    const GroupInfo group = qvariant_cast<GroupInfo>(response);
    // An answer of another type is cast to a default GroupInfo. The test comes before
    // groupProfile(), so an empty record does not even create the page.
    if (group.isEmpty())
        return;
    GroupProfile *shown = groupProfile();
    shown->setGroupInfo(group);
    showPage(shown);
    // Runs after showPage() and also when the page was already active, so a refresh goes through
    // it too.
    shown->prepareShow();
}

// The payload is only the group's id, so the data has to be fetched. The answer arrives under the
// same command in groupOpened(), which fills the active page without opening it again. A page that
// is closed or shows another group causes no request.
void ProfilesController::groupDataUpdated(const QVariant &response)
{
    const QString id = response.toString();
    if (!id.isEmpty() && m_groupProfile && PopupManager::activePopUp() == m_groupProfile
        && m_groupProfile->groupJID() == id)
        emit command(CMD_GroupOpenProfile, QVariant(id));
}

void ProfilesController::channelOpened(const QVariant &response)
{
    // A payload that is no channel record opens nothing.
    const ChannelInfo channel = qvariant_cast<ChannelInfo>(response);
    if (!channel.isEmpty())
        showChannelProfile(channel);
}

void ProfilesController::channelEdited(const QVariant &response)
{
    // The admin's own edit sends no notice back to its own page, so the page would keep
    // the record it opened with.
    const ChannelInfo channel = qvariant_cast<ChannelInfo>(response);
    // The page pointer is tested before its channel id is read. An edit of a channel other than
    // the one on the page is left out, as it would overwrite the wrong record.
    if (channel.isEmpty() || !m_channelProfileAdmin || m_channelProfileAdmin->channelID() != channel.channelID())
        return;
    m_channelProfileAdmin->updateChannelInfo(channel);
}

void ProfilesController::channelDataUpdated(const QVariant &response)
{
    // Asked again only while somebody looks at that channel's page.
    const QString id = response.toString();
    if (id.isEmpty())
        return;
    // activePopUp() gives a single page, so a channel held by both the admin and the normal page
    // is asked for on behalf of the one in view.
    if (m_channelProfileAdmin && PopupManager::activePopUp() == m_channelProfileAdmin
        && m_channelProfileAdmin->channelID() == id)
        emit command(CMD_ChannelOpenProfile, QVariant(id));
    if (m_channelProfileNormal && PopupManager::activePopUp() == m_channelProfileNormal
        && m_channelProfileNormal->channelID() == id)
        emit command(CMD_ChannelOpenProfile, QVariant(id));
}

// The conversation's type selects the page. For a channel both pages are told, since either may
// hold it and a hidden one can be shown again later. Other types change nothing here.
void ProfilesController::muteChanged(const QVariant &response)
{
    const auto update = qvariant_cast<ConversationMuteStatusUpdate>(response);
    switch (update.conversationType()) {
    case ConversationType::User:
        if (m_contactProfile)
            m_contactProfile->setMuteStatus(update);
        break;
    case ConversationType::Group:
        if (m_groupProfile)
            m_groupProfile->setMuteStatus(update);
        break;
    case ConversationType::Channel:
        if (m_channelProfileNormal)
            m_channelProfileNormal->muteStatusChanged(update);
        if (m_channelProfileAdmin)
            m_channelProfileAdmin->muteStatusChanged(update);
        break;
    default:
        break;
    }
}

void ProfilesController::botDataUpdated(const QVariant &response)
{
    if (m_botProfile)
        m_botProfile->botDataUpdated(qvariant_cast<BotData>(response));
}

void ProfilesController::botOpened(const QVariant &response)
{
    const BotData bot = qvariant_cast<BotData>(response);
    // As for groups, an empty record returns before botProfile() is called, so no page is made and
    // the popup on view stays.
    if (bot.isEmpty())
        return;
    BotProfile *shown = botProfile();
    shown->setBotData(bot);
    shown->setFocus(Qt::OtherFocusReason);
    showPage(shown);
}
