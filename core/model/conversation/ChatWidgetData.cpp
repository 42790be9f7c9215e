#include "model/conversation/ChatWidgetData.h"

#include "model/conversation/ConversationType.h"

QString ChatWidgetData::title() const
{
    switch (m_conversation.type()) {
    case ConversationType::User: {
        // A chat opened by a stranger's text may come before any record of the person.
        const QString name = m_contact.displayName();
        return name.isEmpty() ? m_conversation.id() : name;
    }
    case ConversationType::Group:
        return m_groupInfo.groupName();
    case ConversationType::Channel:
        return m_channelInfo.name();
    case ConversationType::Bot:
        return m_botData.name();
    default:
        return QString();
    }
}

void ChatWidgetData::updateGroupInfo(const GroupInfo &group)
{
    m_conversation.setGroupInfo(group);
    m_groupInfo = group;
}

void ChatWidgetData::updateChannelInfo(const ChannelInfo &channel)
{
    m_conversation.setChannelInfo(channel);
    m_channelInfo = channel;
}

void ChatWidgetData::updateBotData(const BotData &bot)
{
    m_conversation.setBotData(bot);
    m_botData = bot;
}

void ChatWidgetData::setContactAndMessage(const Contact &contact, const Message &message)
{
    m_conversation.setContactAndMessage(contact, message);
    m_contact = contact;
}
