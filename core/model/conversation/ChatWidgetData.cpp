#include "model/conversation/ChatWidgetData.h"

#include "model/conversation/ConversationType.h"

ChatWidgetData::ChatWidgetData()
{
    // Every empty record shares one: lists and variants make many that are filled at once.
    static const QSharedDataPointer<Fields> empty(new Fields);
    d = empty;
}

QString ChatWidgetData::title() const
{
    switch (d->conversation.type()) {
    case ConversationType::User: {
        // A chat opened by a stranger's text may come before any record of the person.
        const QString name = d->contact.displayName();
        return name.isEmpty() ? d->conversation.id() : name;
    }
    case ConversationType::Group:
        return d->groupInfo.groupName();
    case ConversationType::Channel:
        return d->channelInfo.name();
    case ConversationType::Bot:
        return d->botData.name();
    default:
        return QString();
    }
}

void ChatWidgetData::updateGroupInfo(const GroupInfo &group)
{
    d->conversation.setGroupInfo(group);
    d->groupInfo = group;
}

void ChatWidgetData::updateChannelInfo(const ChannelInfo &channel)
{
    d->conversation.setChannelInfo(channel);
    d->channelInfo = channel;
}

void ChatWidgetData::updateBotData(const BotData &bot)
{
    d->conversation.setBotData(bot);
    d->botData = bot;
}

void ChatWidgetData::setContactAndMessage(const Contact &contact, const Message &message)
{
    d->conversation.setContactAndMessage(contact, message);
    d->contact = contact;
}
