#include "profiles/ProfilesController.h"

#include "kit/UiScale.h"
#include "model/control/ConversationMuteStatusUpdate.h"
#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/LastSeen.h"
#include "profiles/BotProfile.h"
#include "profiles/ChannelProfileNormal.h"
#include "profiles/ContactProfile.h"
#include "shell/PopupManager.h"

#include <QHash>

namespace {

using Action = void (ProfilesController::*)(const QVariant &);

} // namespace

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
    if (!m_contactProfile)
        connect(page(m_contactProfile, m_pageSize), &ContactProfile::startMessaging, this,
                &ProfilesController::startMessaging);
    return m_contactProfile;
}

ChannelProfileNormal *ProfilesController::channelProfileNormal()
{
    return page(m_channelProfileNormal, m_pageSize);
}

BotProfile *ProfilesController::botProfile()
{
    return page(m_botProfile, m_botPageSize);
}

void ProfilesController::showPage(AbstractPopUp *page)
{
    if (PopupManager::activePopUp() == page)
        return;
    PopupManager::showPopUp(page, true);
}

void ProfilesController::showContactProfile(const Contact &contact)
{
    ContactProfile *shown = contactProfile();
    shown->setContact(contact);
    showPage(shown);
}

void ProfilesController::showChannelProfile(const ChannelInfo &channel)
{
    switch (channel.myRole()) {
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
    static const QHash<int, Action> routes = {
        {CMD_AddContact, &ProfilesController::contactUpdated},
        {CMD_EditContact, &ProfilesController::contactUpdated},
        {CMD_ContactChanged, &ProfilesController::contactUpdated},
        {CMD_LastSeen, &ProfilesController::lastSeen},
        {CMD_ChannelOpenProfile, &ProfilesController::channelOpened},
        {CMD_ChannelDataUpdate, &ProfilesController::channelDataUpdated},
        {CMD_MuteConversation, &ProfilesController::muteChanged},
        {CMD_BotDataUpdated, &ProfilesController::botDataUpdated},
        {CMD_BotOpenProfile, &ProfilesController::botOpened},
    };
    const Action action = routes.value(command, nullptr);
    if (action)
        (this->*action)(response);
}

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
    m_contactProfile->setLastSeenTime(seen.userId(), seen.dateTime());
}

void ProfilesController::channelOpened(const QVariant &response)
{
    // A payload that is no channel record opens nothing.
    const ChannelInfo channel = qvariant_cast<ChannelInfo>(response);
    if (!channel.isEmpty())
        showChannelProfile(channel);
}

void ProfilesController::channelDataUpdated(const QVariant &response)
{
    // Asked again only while somebody looks at that channel's page.
    const QString id = response.toString();
    if (id.isEmpty())
        return;
    if (m_channelProfileNormal && PopupManager::activePopUp() == m_channelProfileNormal
        && m_channelProfileNormal->channelID() == id)
        emit command(CMD_ChannelOpenProfile, QVariant(id));
}

void ProfilesController::muteChanged(const QVariant &response)
{
    const auto update = qvariant_cast<ConversationMuteStatusUpdate>(response);
    switch (update.conversationType()) {
    case ConversationType::User:
        if (m_contactProfile)
            m_contactProfile->setMuteStatus(update);
        break;
    case ConversationType::Channel:
        if (m_channelProfileNormal)
            m_channelProfileNormal->muteStatusChanged(update);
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
    if (bot.isEmpty())
        return;
    BotProfile *shown = botProfile();
    shown->setBotData(bot);
    shown->setFocus(Qt::OtherFocusReason);
    showPage(shown);
}
