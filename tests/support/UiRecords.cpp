/*
 * Fills conversation rows, messages and history replies in memory, so that widgets can be tested
 * without a running core. `row` sets only the entity that fits its type, while `numberedRow`
 * derives everything from the index, so a test of a long list can work out what any row should
 * hold without keeping a copy.
 */
#include "support/UiRecords.h"

#include "model/conversation/ConversationType.h"
#include "model/message/MessageEnums.h"

namespace UiRecords {

ChatWidgetData row(const QString &id, int type, bool pinned, int unread)
{
    Conversation conversation;
    conversation.setId(id);
    conversation.setType(type);
    conversation.setPinned(pinned);
    conversation.setUnreadCount(unread);
    ChatWidgetData data;
    switch (type) {
    case ConversationType::Group: {
        GroupInfo group;
        group.setGroupJID(id);
        group.setGroupName(id);
        data.setGroupInfo(group);
        break;
    }
    case ConversationType::Channel: {
        ChannelInfo channel;
        channel.setChannelID(id);
        channel.setName(id);
        data.setChannelInfo(channel);
        break;
    }
    case ConversationType::Bot: {
        BotData bot;
        bot.setId(id);
        bot.setName(id);
        data.setBotData(bot);
        break;
    }
    // Users come here, as does any type without a case of its own, so every row has a named
    // entity.
    default: {
        Contact contact;
        contact.setMemberID(id);
        contact.setFirstName(id);
        data.setContact(contact);
        break;
    }
    }
    data.setConversation(conversation);
    return data;
}

QString numberedId(int i)
{
    // Padding to six digits makes text order match number order up to 999999: 42 gives "c000042".
    // Longer numbers are not cut.
    return QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0'));
}

int numberedType(int i)
{
    static const int types[] = {ConversationType::User, ConversationType::Group, ConversationType::Channel,
                                ConversationType::User, ConversationType::Bot};
    // The run repeats every five rows, so row 7 has 7 % 5 = 2, a channel. `i` must not be
    // negative, as the remainder would then point before the array.
    return types[i % 5];
}

ChatWidgetData numberedRow(int i)
{
    Conversation c;
    c.setId(numberedId(i));
    c.setType(numberedType(i));
    // A higher index means a newer message: row 3 gets 1700000003000. A list sorted newest first
    // therefore shows the rows in reverse order of index.
    c.setLastMessageTime(1700000000000 + qint64(i) * 1000);
    ChatWidgetData r;
    r.setConversation(c);
    // All four entities are set whatever the row's type, each with the conversation's id, so the
    // name shown tells which entity a widget picked: row 1 is a group and should read "Group 1",
    // not "User 1".
    Contact contact;
    contact.setMemberID(c.id());
    contact.setFirstName(QStringLiteral("User %1").arg(i));
    r.setContact(contact);
    GroupInfo group;
    group.setGroupJID(c.id());
    group.setGroupName(QStringLiteral("Group %1").arg(i));
    r.setGroupInfo(group);
    ChannelInfo channel;
    channel.setChannelID(c.id());
    channel.setName(QStringLiteral("Channel %1").arg(i));
    r.setChannelInfo(channel);
    BotData bot;
    bot.setId(c.id());
    bot.setName(QStringLiteral("Bot %1").arg(i));
    r.setBotData(bot);
    return r;
}

QList<ChatWidgetData> rows(const QStringList &ids, int type)
{
    QList<ChatWidgetData> list;
    // Pin and unread count keep the defaults of `row`: not pinned, nothing unread.
    for (const QString &id : ids)
        list.append(row(id, type));
    return list;
}

QStringList ids(const QString &prefix, int count, int first)
{
    QStringList list;
    // `first` is included and `count` is a number of ids, not an end: prefix "a", count 3 and
    // first 5 give a5, a6, a7. A count of 0 gives an empty list.
    for (int i = first; i < first + count; ++i)
        list.append(prefix + QString::number(i));
    return list;
}

Message textMessage(const QString &conversationId, const QString &messageId, const QString &text, qint64 sendTime)
{
    Message message(MessageMajorType::SimpleChat, QString(), conversationId, text);
    message.setMessageId(messageId);
    message.setSendTimeInGmt(sendTime);
    return message;
}

MessageReply messageReply(const QString &conversationId, const QList<Message> &messages)
{
    // The request inside the reply is made with the number of messages handed over, so three
    // messages look like the answer to a request for three.
    MessageReply reply(MessageRequest(conversationId, QString(), messages.size()));
    reply.setMessageList(messages);
    return reply;
}

} // namespace UiRecords
