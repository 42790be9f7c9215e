/*
 * Keeps the record of a forwarded message's origin as JSON and builds a contact, channel or bot
 * from it on request. The group type inside m_forwardInfo steers both directions, so
 * setForwardInfo() has to come before the detail setters. Changing the origin later leaves the
 * earlier detail in place.
 */
#include "model/message/ForwardInfo.h"

#include "model/conversation/ConversationType.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"

void ForwardInfo::setContactDetail(const Contact &contact)
{
    // Uses the contact's stored form, because getContact() reads it back with fromDBJson(); change
    // both together. Channels and bots pair toJson() with fromJson().
    m_detail = getForwardGroupType() == ConversationType::User ? contact.toDBJson() : QJsonObject();
}

void ForwardInfo::setChannelDetail(const ChannelInfo &channel)
{
    m_detail = getForwardGroupType() == ConversationType::Channel ? channel.toJson() : QJsonObject();
}

void ForwardInfo::setBotDetail(const BotData &bot)
{
    m_detail = getForwardGroupType() == ConversationType::Bot ? bot.toJson() : QJsonObject();
}

Contact ForwardInfo::getContact() const
{
    Contact contact;
    if (getForwardGroupType() == ConversationType::User)
        contact.fromDBJson(m_detail);
    return contact;
}

ChannelInfo ForwardInfo::getChannelInfo() const
{
    ChannelInfo channel;
    if (getForwardGroupType() == ConversationType::Channel)
        channel.fromJson(m_detail);
    return channel;
}

BotData ForwardInfo::getBotData() const
{
    BotData bot;
    if (getForwardGroupType() == ConversationType::Bot)
        bot.fromJson(m_detail);
    return bot;
}

QString ForwardInfo::getOriginName() const
{
    switch (getForwardGroupType()) {
    case ConversationType::User:
        return getContact().displayName();
    case ConversationType::Channel:
        return getChannelInfo().name();
    case ConversationType::Bot:
        return getBotData().name();
    default:
        return QString();
    }
}
