#include "webapi/handlers/ConversationApiHandler.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>

ConversationApiHandler::ConversationApiHandler(QObject *parent)
    : QObject(parent)
{
}

void ConversationApiHandler::startConversationList()
{
    emit start(ApiProcedure::ConversationList, {});
}

void ConversationApiHandler::startConversationUpdate(qlonglong requestTime)
{
    if (requestTime == 0)
        return;
    emit start(ApiProcedure::ConversationUpdate,
               {{ApiKeys::FromTimestamp, QString::number(requestTime)}});
}

void ConversationApiHandler::processReply(ApiProcedure::Type procedure, QJsonObject reply)
{
    if (procedure != ApiProcedure::ConversationList && procedure != ApiProcedure::ConversationUpdate)
        return;
    decomposeConversationRequestTime(reply);
    const QHash<QString, Conversation> conversations = decomposeConversations(procedure, reply);
    if (procedure == ApiProcedure::ConversationList)
        emit conversationListResponse(conversations);
    else
        emit conversationUpdateResponse(conversations);
}

void ConversationApiHandler::decomposeConversationRequestTime(const QJsonObject &reply)
{
    if (!reply.contains(ApiKeys::RequestTime))
        return;
    // A failed conversion leaves 0, which the owner never sends back as a token.
    const qlonglong requestTime = reply.value(ApiKeys::RequestTime).toString().toLongLong();
    emit conversationRequestTimeChanged(requestTime);
}

QHash<QString, Conversation> ConversationApiHandler::decomposeConversations(ApiProcedure::Type procedure,
                                                                           const QJsonObject &reply)
{
    QHash<QString, Conversation> conversations;
    const QJsonArray entries = reply.value(ApiKeys::Conversations).toArray();
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        Conversation conversation;
        if (conversation.fromJson(entry.toObject()))
            conversations.insert(conversation.id(), conversation);
        else
            ApiTrace::rejectedRecord(procedure, "Conversation");
    }
    return conversations;
}
