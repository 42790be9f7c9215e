#include "testserver/PostFeedbackTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kPollId = QStringLiteral("PollID");
const QString kVoteData = QStringLiteral("VoteData");
const QString kQuestionAnswer = QStringLiteral("QuestionAnswer");
const QString kMessageLikes = QStringLiteral("MessageLikes");
const QString kMessageIds = QStringLiteral("MessageIDs");
const QString kVisitedMessageIds = QStringLiteral("VisitedMessageIds");
const QString kMessagesData = QStringLiteral("MessagesData");
constexpr int kSignatureRefused = 311;
constexpr int kBadRequest = 330;

ScriptedReply withCode(int code, QJsonObject reply = {})
{
    reply.insert(kResultCode, code);
    return ScriptedReply::json(reply);
}

} // namespace

PostFeedbackTestService::PostFeedbackTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    server->setRoute("/polls/getresult/", [this](const RecordedRequest &r) { return pollResults(r); });
    server->setRoute("/polls/vote/", [this](const RecordedRequest &r) { return pollVote(r); });
    server->setRoute("/like/send/", [this](const RecordedRequest &r) { return sendLike(r); });
    server->setRoute("/messagevisits/get/", [this](const RecordedRequest &r) { return visits(r, false); });
    server->setRoute("/messagevisits/store/", [this](const RecordedRequest &r) { return visits(r, true); });
}

void PostFeedbackTestService::addPoll(const QString &pollId, const QString &question, const QStringList &options)
{
    polls.insert(pollId, Poll{question, options, QString(), {}, 0});
}

void PostFeedbackTestService::setOtherVotes(const QString &pollId, const QList<int> &perOption)
{
    polls[pollId].otherVotes = perOption;
}

void PostFeedbackTestService::setRefusal(const QString &pollId, int code)
{
    polls[pollId].refusal = code;
}

bool PostFeedbackTestService::signedBody(const RecordedRequest &request, QJsonObject *body) const
{
    *body = request.json();
    return service->signatureHolds(*body);
}

ScriptedReply PostFeedbackTestService::pollResults(const RecordedRequest &request) const
{
    QJsonObject body;
    if (!signedBody(request, &body))
        return withCode(kSignatureRefused);
    const auto poll = polls.constFind(body.value(kPollId).toString());
    if (poll == polls.constEnd())
        return withCode(kPollNotFound);
    if (poll->refusal)
        return withCode(poll->refusal);
    const QStringList chosen = poll->userVote.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QJsonArray options;
    int voters = poll->userVote.isEmpty() ? 0 : 1;
    for (int i = 0; i < poll->options.size(); ++i) {
        const QString id = QString::number(i + 1);
        const int others = poll->otherVotes.value(i);
        voters += others;
        options.append(QJsonObject{{QStringLiteral("OptionID"), id},
                                   {QStringLiteral("Text"), poll->options.at(i)},
                                   {QStringLiteral("VotesCount"), QString::number(others + (chosen.contains(id) ? 1 : 0))}});
    }
    const QJsonObject result{
        {QStringLiteral("LastUpdate"), QString::number(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("Question"), poll->question},
        {QStringLiteral("TotalVotes"), QString::number(voters)},
        {QStringLiteral("Options"), options},
        {QStringLiteral("UserVote"), poll->userVote},
    };
    return withCode(200, {{QStringLiteral("PollResult"), result}});
}

ScriptedReply PostFeedbackTestService::pollVote(const RecordedRequest &request)
{
    QJsonObject body;
    if (!signedBody(request, &body))
        return withCode(kSignatureRefused);
    const auto poll = polls.find(body.value(kPollId).toString());
    if (poll == polls.end())
        return withCode(kPollNotFound);
    if (poll->refusal)
        return withCode(poll->refusal);
    if (!poll->userVote.isEmpty())
        return withCode(kAlreadyVoted);
    poll->userVote = body.value(kVoteData).toObject().value(kQuestionAnswer).toString();
    return withCode(200);
}

ScriptedReply PostFeedbackTestService::sendLike(const RecordedRequest &request)
{
    QJsonObject body;
    if (!signedBody(request, &body))
        return withCode(kSignatureRefused);
    const QJsonObject likes = body.value(kMessageLikes).toObject();
    for (auto it = likes.constBegin(); it != likes.constEnd(); ++it) {
        if (it.value().toString() == QLatin1String("1"))
            liked.insert(it.key());
        else
            liked.remove(it.key());
    }
    return withCode(200);
}

ScriptedReply PostFeedbackTestService::visits(const RecordedRequest &request, bool store)
{
    QJsonObject body;
    if (!signedBody(request, &body))
        return withCode(kSignatureRefused);
    const QJsonValue ids = body.value(store ? kVisitedMessageIds : kMessageIds);
    if (!ids.isArray())
        return withCode(kBadRequest);
    QJsonObject data;
    for (const QJsonValue &id : ids.toArray()) {
        const QString postId = id.toString();
        if (store)
            seen.insert(postId);
        data.insert(postId, QJsonObject{{QStringLiteral("l"), likes(postId)}, {QStringLiteral("v"), views(postId)}});
    }
    return withCode(200, {{kMessagesData, data}});
}
