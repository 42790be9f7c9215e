#include "webapi/handlers/SingleArchiveCallQueueApiStarter.h"

const QString SingleArchiveCallQueueApiStarter::PlaceholderAnchor = QStringLiteral("aaa");

SingleArchiveCallQueueApiStarter::SingleArchiveCallQueueApiStarter(ApiProcedure::Type procedure,
                                                                   QObject *parent)
    : SingleApiStarter(procedure, parent)
{
}

void SingleArchiveCallQueueApiStarter::startApiRequest(ArchiveCall ac)
{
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
        processForFindingTopMessage(answered.chatId(), acr.allMessages());
        if (acr.messages().isEmpty() && acr.moreMessagesExist()) {
            // Nothing to show, but the history goes on: ask on from the top found so far.
            // A follow-up with the anchor just answered would get the same page again, for
            // ever, so the paging stops there instead.
            ArchiveCall followUp = answered;
            followUp.setMessageId(PlaceholderAnchor);
            processTopMessageIdReplacement(followUp);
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
    topMessageIds.replaceAnchor(ac);
}

void SingleArchiveCallQueueApiStarter::processForFindingTopMessage(const QString &chatId,
                                                                   const QList<Message> &messages)
{
    topMessageIds.record(chatId, messages);
}

bool SingleArchiveCallQueueApiStarter::findTopMessage(const QList<Message> &messages,
                                                      MessageIdTime &top)
{
    return TopMessageTable::findTopMessage(messages, top);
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
    const Reader read = readers.value(procedure(), nullptr);
    return read && (acr.*read)(m_queue.current(), reply);
}

void SingleArchiveCallQueueApiStarter::startCurrent()
{
    emit start(procedure(), makeInputs(m_queue.current()));
}

void SingleArchiveCallQueueApiStarter::startNext()
{
    if (m_queue.isIdle() && m_queue.advance())
        startCurrent();
}
