#include "conversationstore/ConversationSets.h"

#include "model/conversation/ConversationType.h"

namespace {

int typeOf(const Conversation &conversation)
{
    return conversation.type();
}

int typeOf(const ChatWidgetData &row)
{
    return row.conversationType();
}

template <typename Entry>
ConversationsByType<Entry> splitByType(const QHash<QString, Entry> &entries)
{
    ConversationsByType<Entry> split;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        switch (typeOf(it.value())) {
        case ConversationType::User:
            split.users.insert(it.key(), it.value());
            break;
        case ConversationType::Group:
            split.groups.insert(it.key(), it.value());
            break;
        case ConversationType::Channel:
            split.channels.insert(it.key(), it.value());
            break;
        case ConversationType::Bot:
            split.bots.insert(it.key(), it.value());
            break;
        default:
            break;
        }
    }
    return split;
}

// The entity filed under `id` when it names that same id itself.
template <typename Info, typename OwnId>
bool findInfo(const QHash<QString, Info> &infos, const QString &id, OwnId ownId, Info *out)
{
    const auto found = infos.constFind(id);
    if (found == infos.cend() || ownId(*found) != id)
        return false;
    *out = *found;
    return true;
}

} // namespace

ConversationsByType<Conversation> ConversationSets::splitConversationsByType(
        const QHash<QString, Conversation> &conversations)
{
    return splitByType(conversations);
}

ConversationsByType<ChatWidgetData> ConversationSets::splitChatWidgetDatasByType(
        const QHash<QString, ChatWidgetData> &rows)
{
    return splitByType(rows);
}

QHash<QString, ChatWidgetData> ConversationSets::mergeChatWidgetDatas(const QHash<QString, ChatWidgetData> &first,
                                                                      const QHash<QString, ChatWidgetData> &second)
{
    QHash<QString, ChatWidgetData> merged = first;
    for (auto it = second.cbegin(); it != second.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

QHash<QString, ChatWidgetData> ConversationSets::buildChatWidgetDatas(const QHash<QString, Conversation> &conversations,
                                                                      const QHash<QString, Contact> &contacts,
                                                                      const QHash<QString, GroupInfo> &groups,
                                                                      const QHash<QString, ChannelInfo> &channels,
                                                                      const QHash<QString, BotData> &bots)
{
    QHash<QString, ChatWidgetData> rows;
    rows.reserve(conversations.size());
    for (const Conversation &conversation : conversations) {
        const QString id = conversation.id();
        ChatWidgetData row;
        row.setConversation(conversation);
        switch (conversation.type()) {
        case ConversationType::User:
            findInfo(contacts, id, [](const Contact &c) { return c.memberID(); }, &row.contactRef());
            break;
        case ConversationType::Group:
            findInfo(groups, id, [](const GroupInfo &g) { return g.groupJID(); }, &row.groupInfoRef());
            break;
        case ConversationType::Channel:
            findInfo(channels, id, [](const ChannelInfo &c) { return c.channelID(); }, &row.channelInfoRef());
            break;
        case ConversationType::Bot:
            findInfo(bots, id, [](const BotData &b) { return b.id(); }, &row.botDataRef());
            break;
        default:
            continue;
        }
        rows.insert(id, row);
    }
    return rows;
}
