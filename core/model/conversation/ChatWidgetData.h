#pragma once

#include "model/conversation/Conversation.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"

#include <QMetaType>
#include <QString>

// Everything one row of the conversation list shows: the conversation and the entity
// behind it (only the entity of the conversation's type is meaningful). Built by the
// list controllers on the core thread, copied to the interface.
class ChatWidgetData
{
public:
    Contact contactCopy() const { return m_contact; }
    Contact &contactRef() { return m_contact; }
    void setContact(const Contact &contact) { m_contact = contact; }
    GroupInfo groupInfo() const { return m_groupInfo; }
    GroupInfo &groupInfoRef() { return m_groupInfo; }
    void setGroupInfo(const GroupInfo &group) { m_groupInfo = group; }
    ChannelInfo channelInfo() const { return m_channelInfo; }
    ChannelInfo &channelInfoRef() { return m_channelInfo; }
    void setChannelInfo(const ChannelInfo &channel) { m_channelInfo = channel; }
    BotData botData() const { return m_botData; }
    BotData &botDataRef() { return m_botData; }
    void setBotData(const BotData &bot) { m_botData = bot; }
    Conversation conversation() const { return m_conversation; }
    Conversation &conversationRef() { return m_conversation; }
    const Conversation &conversationRef() const { return m_conversation; }
    void setConversation(const Conversation &conversation) { m_conversation = conversation; }

    QString conversationId() const { return m_conversation.id(); }
    int conversationType() const { return m_conversation.type(); }
    bool isUser() const { return m_conversation.isUser(); }
    bool isGroup() const { return m_conversation.isGroup(); }
    bool isChannel() const { return m_conversation.isChannel(); }
    bool isBot() const { return m_conversation.isBot(); }

    // The name of the entity of the conversation's type; empty for any other type.
    QString title() const;

    // Store the entity and rebuild the conversation from it; the row's draft, pin and
    // unread state start afresh.
    void updateGroupInfo(const GroupInfo &group);
    void updateChannelInfo(const ChannelInfo &channel);
    void updateBotData(const BotData &bot);
    void setContactAndMessage(const Contact &contact, const Message &message);

private:
    Contact m_contact;
    GroupInfo m_groupInfo;
    ChannelInfo m_channelInfo;
    BotData m_botData;
    Conversation m_conversation;
};

Q_DECLARE_METATYPE(ChatWidgetData)
