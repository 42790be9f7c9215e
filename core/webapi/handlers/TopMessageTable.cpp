/*
 * Keeps one id and time per chat: record() moves it back as older pages arrive, and
 * replaceAnchor() puts it into the next call for older messages.
 */
#include "webapi/handlers/TopMessageTable.h"

void TopMessageTable::replaceAnchor(ArchiveCall &call)
{
    if (call.messageId().isEmpty()) {
        m_tops.remove(call.chatId());
        return;
    }
    const auto top = m_tops.constFind(call.chatId());
    if (top != m_tops.constEnd())
        call.setMessageId(top->id());
}

void TopMessageTable::record(const QString &chatId, const QList<Message> &messages)
{
    MessageIdTime top;
    if (!findTopMessage(messages, top))
        return;
    const auto recorded = m_tops.constFind(chatId);
    // On equal times the record stays; with 500 recorded, a page whose oldest is 400 replaces it
    // and one of 600 does not.
    if (recorded == m_tops.constEnd() || top.time() < recorded->time())
        m_tops.insert(chatId, top);
}

bool TopMessageTable::findTopMessage(const QList<Message> &messages, MessageIdTime &top)
{
    if (messages.isEmpty())
        return false;
    auto oldest = messages.cbegin();
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        if (it->sendTimeInGmt() < oldest->sendTimeInGmt())
            oldest = it;
    }
    const MessageIdTime found(oldest->messageId(), oldest->sendTimeInGmt());
    if (found.isEmpty())
        return false;
    // Written only on success, so top keeps its value otherwise.
    top = found;
    return true;
}
