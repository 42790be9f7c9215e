/*
 * Runs archive calls one at a time and moves their anchors to the oldest message known for the
 * chat. A call has its anchor replaced, then is sent or queued; its reply is read by the
 * procedure's reader, updates the chat's record and is passed to the subclass. A page with nothing
 * to show may queue a follow-up further up the history. Only then does the call end and the next
 * one start.
 */
#include "webapi/handlers/SingleArchiveCallQueueApiStarter.h"

const QString SingleArchiveCallQueueApiStarter::PlaceholderAnchor = QStringLiteral("aaa");

SingleArchiveCallQueueApiStarter::SingleArchiveCallQueueApiStarter(ApiProcedure::Type procedure,
                                                                   QObject *parent)
    : SingleApiStarter(procedure, parent)
{
}

void SingleArchiveCallQueueApiStarter::startApiRequest(ArchiveCall ac)
{
    // Runs before the queue compares calls, so duplicates are judged by the final anchor. With m5
    // recorded, calls anchored at m9 and m7 for the same chat and count both become m5, and the
    // second is dropped.
    processTopMessageIdReplacement(ac);
    if (!ac.isEmpty() && m_queue.offer(ac))
        startCurrent();
}

void SingleArchiveCallQueueApiStarter::clearArchiveReplacements()
{
    topMessageIds.clear();
}

void SingleArchiveCallQueueApiStarter::processSuccess(QJsonObject reply)
{
    if (m_queue.isIdle()) {
        startNext();
        return;
    }
    const ArchiveCall answered = m_queue.current();
    ArchiveCallResult acr;
    if (readPage(reply, acr)) {
        // Must come before the follow-up is built, which takes its anchor from this record.
        processForFindingTopMessage(answered.chatId(), acr.allMessages());
        if (acr.messages().isEmpty() && acr.moreMessagesExist()) {
            // Nothing to show, but the history goes on: ask on from the top found so far.
            // A follow-up with the anchor just answered would get the same page again, for
            // ever, so the paging stops there instead.
            ArchiveCall followUp = answered;
            // Any non-empty anchor works here; an empty one would erase the chat's record instead
            // of being replaced by it.
            followUp.setMessageId(PlaceholderAnchor);
            processTopMessageIdReplacement(followUp);
            // If m5 was answered and the page moved the record to m3, the follow-up asks from m3;
            // if the record is still m5, none is queued.
            if (followUp.messageId() != answered.messageId())
                m_queue.append(followUp);
        }
        acr.setSuccessful(true);
        notifySuccess(acr);
    }
    m_queue.finishCurrent();
    startNext();
}

void SingleArchiveCallQueueApiStarter::processFailure(int outcome)
{
    notifyFailure(ArchiveCallResult(m_queue.current()), outcome);
    m_queue.finishCurrent();
    startNext();
}

QHash<QString, QJsonValue> SingleArchiveCallQueueApiStarter::makeInputs(ArchiveCall)
{
    return {};
}

void SingleArchiveCallQueueApiStarter::notifySuccess(ArchiveCallResult)
{
}

void SingleArchiveCallQueueApiStarter::notifyFailure(ArchiveCallResult, int)
{
}

void SingleArchiveCallQueueApiStarter::processTopMessageIdReplacement(ArchiveCall &ac)
{
    // If the old record stayed, the next anchored call would jump to the former top and skip what
    // lies below the newest page.
    if (ac.messageId().isEmpty()) {
        topMessageIds.remove(ac.chatId());
        return;
    }
    const auto top = topMessageIds.constFind(ac.chatId());
    if (top != topMessageIds.constEnd())
        ac.setMessageId(top->id());
}

void SingleArchiveCallQueueApiStarter::processForFindingTopMessage(const QString &chatId,
                                                                   const QList<Message> &messages)
{
    MessageIdTime top;
    if (!findTopMessage(messages, top))
        return;
    const auto recorded = topMessageIds.constFind(chatId);
    // The record only moves back in time: with 100 recorded, a page whose oldest message is from
    // 120 changes nothing, one from 90 replaces it.
    if (recorded == topMessageIds.constEnd() || top.time() < recorded->time())
        topMessageIds.insert(chatId, top);
}

bool SingleArchiveCallQueueApiStarter::findTopMessage(const QList<Message> &messages,
                                                      MessageIdTime &top)
{
    if (messages.isEmpty())
        return false;
    auto oldest = messages.cbegin();
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        if (it->sendTimeInGmt() < oldest->sendTimeInGmt())
            oldest = it;
    }
    const MessageIdTime found(oldest->messageId(), oldest->sendTimeInGmt());
    // `top` is left untouched on failure, so callers must check the result first.
    if (found.isEmpty())
        return false;
    top = found;
    return true;
}

bool SingleArchiveCallQueueApiStarter::readPage(const QJsonObject &reply,
                                                ArchiveCallResult &acr) const
{
    using Reader = bool (ArchiveCallResult::*)(const ArchiveCall &, const QJsonObject &);
    static const QHash<int, Reader> readers{
        {ApiProcedure::GroupArchive, &ArchiveCallResult::extractGroupMessages},
        {ApiProcedure::UserChatArchive, &ArchiveCallResult::extractMessages},
        {ApiProcedure::BotChatArchive, &ArchiveCallResult::extractMessages},
    };
    // A procedure without an entry yields a null reader, and its pages then count as unreadable.
    const Reader read = readers.value(procedure(), nullptr);
    return read && (acr.*read)(m_queue.current(), reply);
}

void SingleArchiveCallQueueApiStarter::startCurrent()
{
    emit start(procedure(), makeInputs(m_queue.current()));
}

void SingleArchiveCallQueueApiStarter::startNext()
{
    // The idle check keeps a call in flight from being replaced by a waiting one.
    if (m_queue.isIdle() && m_queue.advance())
        startCurrent();
}
