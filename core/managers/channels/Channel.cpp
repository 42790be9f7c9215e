/*
 * Applies posts, edits, removals, likes and view counts to one channel's message store. Control
 * records are compared with the channel's own id first, and a missing store makes the operations
 * do nothing or return false.
 */
#include "managers/channels/Channel.h"

#include "managers/chats/Chat.h"
#include "model/control/ChannelBulkMessageRemovedMessage.h"
#include "model/control/ChannelControlMessages.h"
#include "model/conversation/LVReply.h"
#include "model/command/LikePair.h"
#include "model/message/MessageEnums.h"

Channel::Channel(const ChannelInfo &info)
    : m_info(info)
{
}

void Channel::initChat(int mode)
{
    // The store is created under the id held at this moment, so the record must be filled in
    // before this call.
    createChat(channelId(), mode);
}

bool Channel::containsMessage(const QString &id)
{
    Chat *chat = store();
    return chat && chat->contains(id);
}

bool Channel::addMessage(Message &message, bool *newest)
{
    Chat *chat = store();
    if (!chat || !chat->addMessage(message, newest))
        return false;
    Message stored;
    // The caller's post is brought in line with the stored copy; if it cannot be read back, the
    // post stays as it came and the result is still true.
    if (chat->getMessage(message.messageId(), stored))
        message.copyDBFields(stored);
    return true;
}

bool Channel::processEditMessage(const ChannelEditMessage &edit)
{
    Chat *chat = store();
    if (!chat || edit.channelId() != channelId() || !chat->contains(edit.originalMessageId()))
        return false;
    return chat->editChannelMessage(edit);
}

QStringList Channel::processBulkRemoved(const ChannelBulkMessageRemovedMessage &removed)
{
    if (removed.isEmpty() || removed.channelId() != channelId())
        return {};
    const QStringList ids = removed.messageIds();
    if (Chat *chat = store()) {
        // Posts are marked, not erased. The ids are returned even without a store, so the caller
        // can still act on them.
        for (const QString &id : ids)
            chat->setMessageCondition(id, MessageCondition::Deleted);
    }
    return ids;
}

void Channel::setLikesViews(const LVReply &reply)
{
    Chat *chat = store();
    if (!chat || reply.conversationId() != channelId())
        return;
    // Only posts named in the reply are touched; counts of the others stay.
    const QList<LVItem> entries = reply.entries();
    for (const LVItem &entry : entries)
        chat->setLikesAndViews(entry.messageId(), reply.likes(entry.messageId()), reply.views(entry.messageId()));
}

void Channel::setLike(const LikePair &like)
{
    Chat *chat = store();
    if (chat && like.conversationId() == channelId())
        chat->setLiked(like.messageId(), like.liked());
}
