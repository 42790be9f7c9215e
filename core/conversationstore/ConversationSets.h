#pragma once

#include "model/conversation/ChatWidgetData.h"
#include "model/conversation/Conversation.h"
#include "model/entity/BotData.h"
#include "model/entity/ChannelInfo.h"
#include "model/entity/Contact.h"
#include "model/entity/GroupInfo.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Conversations or list rows of one kind each, keyed by conversation id.
template <typename Entry>
struct ConversationsByType
{
    QHash<QString, Entry> users;
    QHash<QString, Entry> groups;
    QHash<QString, Entry> channels;
    QHash<QString, Entry> bots;
};

// The rules that split the conversation list by kind, compare it with the user's groups
// and channels, and turn conversations into list rows. Stateless; used by the conversation
// data handler and the tab controller on the core thread. The order of ids and rows
// carries no meaning.
class ConversationSets
{
public:
    // Entries of any type but USER, GROUP, CHANNEL and BOT are dropped.
    static ConversationsByType<Conversation> splitConversationsByType(
            const QHash<QString, Conversation> &conversations);
    static ConversationsByType<ChatWidgetData> splitChatWidgetDatasByType(
            const QHash<QString, ChatWidgetData> &rows);
    // The first rows with every row of the second put in, replacing a row of the same id.
    static QHash<QString, ChatWidgetData> mergeChatWidgetDatas(const QHash<QString, ChatWidgetData> &first,
                                                               const QHash<QString, ChatWidgetData> &second);

    // Ids of `infos` that are not conversation ids; conversation ids that are not ids of
    // `infos`; ids of both.
    template <typename Info>
    static QStringList addedIds(const QHash<QString, Info> &infos, const QHash<QString, Conversation> &conversations)
    {
        return idsOfFirstOnly(infos, conversations);
    }
    template <typename Info>
    static QStringList removedIds(const QHash<QString, Info> &infos, const QHash<QString, Conversation> &conversations)
    {
        return idsOfFirstOnly(conversations, infos);
    }
    template <typename Info>
    static QStringList commonIds(const QHash<QString, Info> &infos, const QHash<QString, Conversation> &conversations)
    {
        QStringList ids;
        for (auto it = infos.cbegin(); it != infos.cend(); ++it) {
            if (conversations.contains(it.key()))
                ids << it.key();
        }
        return ids;
    }

    // One row per conversation of a known type, with the entity of its kind attached
    // when the hash of that kind holds it under the conversation's id and the entity's
    // own id is that id.
    static QHash<QString, ChatWidgetData> buildChatWidgetDatas(const QHash<QString, Conversation> &conversations,
                                                               const QHash<QString, Contact> &contacts,
                                                               const QHash<QString, GroupInfo> &groups,
                                                               const QHash<QString, ChannelInfo> &channels,
                                                               const QHash<QString, BotData> &bots);

private:
    template <typename First, typename Second>
    static QStringList idsOfFirstOnly(const QHash<QString, First> &first, const QHash<QString, Second> &second)
    {
        QStringList ids;
        for (auto it = first.cbegin(); it != first.cend(); ++it) {
            if (!second.contains(it.key()))
                ids << it.key();
        }
        return ids;
    }
};
