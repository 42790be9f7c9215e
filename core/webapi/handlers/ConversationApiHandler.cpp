#include "webapi/handlers/ConversationApiHandler.h"

#include "platform/Logger.h"
#include "webapi/ApiKeys.h"
#include "runtime/ParallelChunks.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>

#include <vector>

namespace {

// Entries a worker reads at the least: fewer are read at once by the core thread alone.
constexpr int kSmallestParallelRun = 256;

} // namespace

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
    const QJsonArray entries = reply.value(ApiKeys::Conversations).toArray();
    // Reading an entry, its last message's stanza above all, is most of what a large list
    // costs the start: the entries are read side by side, each into its own place, and
    // taken in list order afterwards, so a later entry still replaces an earlier one.
    enum Outcome : char { NoObject, Read, Rejected };
    std::vector<Conversation> read(size_t(entries.size()));
    std::vector<Outcome> outcomes(size_t(entries.size()), NoObject);
    ParallelChunks::forEach(entries.size(), kSmallestParallelRun, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const QJsonValue entry = entries.at(i);
            if (entry.isObject())
                outcomes[size_t(i)] = read[size_t(i)].fromJson(entry.toObject()) ? Read : Rejected;
        }
    });
    QHash<QString, Conversation> conversations;
    conversations.reserve(entries.size());
    for (size_t i = 0; i < read.size(); ++i) {
        if (outcomes[i] == Read && read[i].isOwnAccountTrafficOnly())
            KLOG(Logger::Warning, QStringLiteral("refused a %1 entry of the user's own account "
                                                 "without a note")
                                      .arg(ApiProcedure::displayName(procedure)));
        else if (outcomes[i] == Read)
            conversations.insert(read[i].id(), read[i]);
        else if (outcomes[i] == Rejected)
            ApiTrace::rejectedRecord(procedure, "Conversation");
    }
    return conversations;
}
