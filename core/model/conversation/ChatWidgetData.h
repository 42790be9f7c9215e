#pragma once

#include "model/conversation/Conversation.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"

#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

// Everything one row of the conversation list shows: the conversation and the entity
// behind it (only the entity of the conversation's type is meaningful). Built by the
// list controllers on the core thread, copied to the interface. Copies share one record
// until one of them changes it (the `...Ref()` accessors of a changeable copy part it
// from the others): the lists of the core and the row each held a whole copy, thousands
// of strangers' worth.
class ChatWidgetData
{
public:
    ChatWidgetData();

    Contact contactCopy() const { return d->contact; }
    Contact &contactRef() { return d->contact; }
    const Contact &contactRef() const { return d->contact; }
    void setContact(const Contact &contact) { d->contact = contact; }
    GroupInfo groupInfo() const { return d->groupInfo; }
    GroupInfo &groupInfoRef() { return d->groupInfo; }
    void setGroupInfo(const GroupInfo &group) { d->groupInfo = group; }
    ChannelInfo channelInfo() const { return d->channelInfo; }
    ChannelInfo &channelInfoRef() { return d->channelInfo; }
    void setChannelInfo(const ChannelInfo &channel) { d->channelInfo = channel; }
    BotData botData() const { return d->botData; }
    BotData &botDataRef() { return d->botData; }
    void setBotData(const BotData &bot) { d->botData = bot; }
    Conversation conversation() const { return d->conversation; }
    Conversation &conversationRef() { return d->conversation; }
    const Conversation &conversationRef() const { return d->conversation; }
    void setConversation(const Conversation &conversation) { d->conversation = conversation; }

    QString conversationId() const { return d->conversation.id(); }
    int conversationType() const { return d->conversation.type(); }
    bool isUser() const { return d->conversation.isUser(); }
    bool isGroup() const { return d->conversation.isGroup(); }
    bool isChannel() const { return d->conversation.isChannel(); }
    bool isBot() const { return d->conversation.isBot(); }

    // The name of the entity of the conversation's type; empty for any other type.
    QString title() const;

    // Store the entity and rebuild the conversation from it; the row's draft, pin and
    // unread state start afresh.
    void updateGroupInfo(const GroupInfo &group);
    void updateChannelInfo(const ChannelInfo &channel);
    void updateBotData(const BotData &bot);
    void setContactAndMessage(const Contact &contact, const Message &message);

private:
    struct Fields : QSharedData {
        Contact contact;
        GroupInfo groupInfo;
        ChannelInfo channelInfo;
        BotData botData;
        Conversation conversation;
    };
    QSharedDataPointer<Fields> d;
};

Q_DECLARE_METATYPE(ChatWidgetData)
