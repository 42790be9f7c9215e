/*
 * Answers the web requests for polls, likes and post visits out of tables held in memory. The
 * constructor ties each path to a handler; a handler first has `signedBody` parse the request and
 * find the account that signed it, then reads or changes the tables and replies through
 * `withCode`. Polls come from client requests or from `addPoll`, and both kinds share one table,
 * so voting and results work alike for them. `keptState` and `restoreKeptState` turn the same
 * tables into JSON and back, so that they can outlive a run.
 */
#include "testserver/PostFeedbackTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace {

const QString kResultCode = QStringLiteral("ResultCode");
const QString kPollId = QStringLiteral("PollID");
const QString kPollData = QStringLiteral("PollData");
const QString kPollViewResultStatus = QStringLiteral("PollViewResultStatus");
const QString kQuestion = QStringLiteral("Question");
const QString kType = QStringLiteral("Type");
const QString kOptions = QStringLiteral("Options");
const QString kOptionId = QStringLiteral("OptionID");
const QString kText = QStringLiteral("Text");
const QString kDisplayCommentBox = QStringLiteral("DisplayCommentBox");
// The flags and the limit of a poll travel as numbers.
const QStringList kNumberKeys = {QStringLiteral("Enable"), QStringLiteral("HaveCommentBox"),
                                 QStringLiteral("CommentBoxCharsLimit")};
// Compared as strings: a JSON number 1 reads as an empty string through `toString` and is refused.
const QStringList kResultStatuses = {QStringLiteral("0"), QStringLiteral("1")};
const QString kPollIdPrefix = QStringLiteral("poll_");
const QString kVoteData = QStringLiteral("VoteData");
const QString kQuestionAnswer = QStringLiteral("QuestionAnswer");
const QString kMessageLikes = QStringLiteral("MessageLikes");
const QString kMessageIds = QStringLiteral("MessageIDs");
const QString kVisitedMessageIds = QStringLiteral("VisitedMessageIds");
const QString kMessagesData = QStringLiteral("MessagesData");
constexpr int kSignatureRefused = 311;
constexpr int kBadRequest = 330;
// The names of the kept state's parts.
const QString kKeptPolls = QStringLiteral("polls");
// These names are the format of the saved state. Renaming one makes `restoreKeptState` miss that
// part in a state saved before.
const QString kKeptCreated = QStringLiteral("created");
const QString kKeptLiked = QStringLiteral("liked");
const QString kKeptSeen = QStringLiteral("seen");
const QString kKeptViewers = QStringLiteral("viewers");
const QString kKeptQuestion = QStringLiteral("question");
const QString kKeptOptions = QStringLiteral("options");
const QString kKeptMultipleChoice = QStringLiteral("multipleChoice");
const QString kKeptCreator = QStringLiteral("creator");
const QString kKeptVotes = QStringLiteral("votes");
const QString kKeptOtherVotes = QStringLiteral("otherVotes");
const QString kKeptRefusal = QStringLiteral("refusal");
// A poll asks for a choice.
constexpr int kMinimumOptions = 2;

// The kinds of poll by their word; only a checkbox poll takes several answers in one vote.
struct PollKind {
    const char *word;
    bool multipleChoice;
};
// `createPoll` copies the flag into the poll, and `pollVote` then goes by that copy; the word
// itself is not kept.
const PollKind kPollKinds[] = {{"radio", false}, {"checkbox", true}, {"commentbox", false}};

// Null for an unknown word and for a value that is not a string, which reads as an empty word. The
// pointer is into the static table, so it stays valid.
const PollKind *pollKind(const QJsonValue &word)
{
    for (const PollKind &kind : kPollKinds) {
        if (word.toString() == QLatin1String(kind.word))
            return &kind;
    }
    return nullptr;
}

// Text of blanks only counts as not filled: "  " trims to nothing.
bool isFilledText(const QJsonValue &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// The options of a new poll, (id, text) in order: each an object with an id of its own and
// a text; false for anything else.
bool readOptions(const QJsonValue &value, QList<QPair<QString, QString>> *options)
{
    // `options` is filled while the entries are checked, so after false it may hold the first few.
    // `createPoll` drops its whole poll in that case.
    if (!value.isArray() || value.toArray().size() < kMinimumOptions)
        return false;
    QSet<QString> ids;
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject option = entry.toObject();
        const QJsonValue id = option.value(kOptionId);
        // Two options with the id "1" fail at the second one, because votes name options by id and
        // could not tell them apart. The comment box flag must be there as a true boolean, though
        // it is not stored.
        if (!isFilledText(id) || ids.contains(id.toString()) || !isFilledText(option.value(kText))
            || !option.value(kDisplayCommentBox).isBool())
            return false;
        ids.insert(id.toString());
        options->append({id.toString(), option.value(kText).toString()});
    }
    return true;
}

// The outcome travels inside the JSON body under `kResultCode`, next to whatever fields the caller
// passes; refusals pass none.
ScriptedReply withCode(int code, QJsonObject reply = {})
{
    reply.insert(kResultCode, code);
    return ScriptedReply::json(reply);
}

} // namespace

// The routes hold `this`, so this object has to live as long as the server may still call them.
// `service` is kept as well, to check signatures on every request.
PostFeedbackTestService::PostFeedbackTestService(TestHttpServer *server, const WebApiTestService *service)
    : service(service)
{
    server->setRoute("/polls/create/", [this](const RecordedRequest &r) { return createPoll(r); });
    server->setRoute("/polls/getresult/", [this](const RecordedRequest &r) { return pollResults(r); });
    server->setRoute("/polls/vote/", [this](const RecordedRequest &r) { return pollVote(r); });
    server->setRoute("/like/send/", [this](const RecordedRequest &r) { return sendLike(r); });
    // Reading and storing visits share one handler; the flag picks the request's key and whether
    // the signer is recorded.
    server->setRoute("/messagevisits/get/", [this](const RecordedRequest &r) { return visits(r, false); });
    server->setRoute("/messagevisits/store/", [this](const RecordedRequest &r) { return visits(r, true); });
}

// Numbers the options from "1" in list order: "Tea" and "Coffee" become ("1", "Tea") and ("2",
// "Coffee"). A poll already under this id is replaced together with its votes, other votes and
// refusal, so `setOtherVotes` and `setRefusal` belong after this call.
void PostFeedbackTestService::addPoll(const QString &pollId, const QString &question, const QStringList &options)
{
    Poll poll;
    poll.question = question;
    for (int i = 0; i < options.size(); ++i)
        poll.options.append({QString::number(i + 1), options.at(i)});
    poll.multipleChoice = true;
    polls.insert(pollId, poll);
}

// An unknown id gives an empty list, as `value` returns a default poll without adding it.
QStringList PostFeedbackTestService::optionTexts(const QString &pollId) const
{
    QStringList texts;
    for (const auto &option : polls.value(pollId).options)
        texts << option.second;
    return texts;
}

// The counts go by option position, not by option id. Options past the end of the list count zero
// other votes.
void PostFeedbackTestService::setOtherVotes(const QString &pollId, const QList<int> &perOption)
{
    polls[pollId].otherVotes = perOption;
}

// A code other than 0 is the answer to each later vote and results request for this poll; 0 lifts
// it. An id not in the table gets an empty poll here, so it too answers with the code instead of
// `kPollNotFound`.
void PostFeedbackTestService::setRefusal(const QString &pollId, int code)
{
    polls[pollId].refusal = code;
}

// `body` is filled even when the signature is refused, so callers use it only after true. `signer`
// may be left out, as `sendLike` does.
bool PostFeedbackTestService::signedBody(const RecordedRequest &request, QJsonObject *body, QString *signer) const
{
    *body = request.json();
    const QString account = service->signerOf(*body);
    if (signer)
        *signer = account;
    return !account.isEmpty();
}

// A poll as the client writes it, kept under an id the server gives; the reply names the id.
// A definition that is not whole (no question, an unknown kind, fewer than two options, an
// option without id or text, flags that are not numbers) or a results switch other than
// "0" and "1" is refused, and nothing is kept. An id the request itself names is not used.
ScriptedReply PostFeedbackTestService::createPoll(const RecordedRequest &request)
{
    QJsonObject body;
    QString signer;
    if (!signedBody(request, &body, &signer))
        return withCode(kSignatureRefused);
    const QJsonValue dataValue = body.value(kPollData);
    const QJsonObject data = dataValue.toObject();
    const PollKind *kind = pollKind(data.value(kType));
    Poll poll;
    // Flags sent as text, such as "1", do not pass; a missing key fails as well.
    const bool numbers = std::all_of(kNumberKeys.cbegin(), kNumberKeys.cend(),
                                     [&data](const QString &key) { return data.value(key).isDouble(); });
    // `readOptions` comes after the cheaper checks and writes straight into `poll`. Passing this
    // condition also proves `kind` non-null, which the lines below rely on.
    if (!dataValue.isObject() || !isFilledText(data.value(kQuestion)) || !kind || !numbers
        || !readOptions(data.value(kOptions), &poll.options)
        || !kResultStatuses.contains(body.value(kPollViewResultStatus).toString()))
        return withCode(kInvalidPollData);
    poll.question = data.value(kQuestion).toString();
    poll.multipleChoice = kind->multipleChoice;
    poll.creator = signer;
    // Never an id of an earlier run: a client keeps its votes under the poll's id.
    const QString pollId = kPollIdPrefix + QUuid::createUuid().toString(QUuid::Id128);
    polls.insert(pollId, poll);
    // Lists the polls made by clients in the order they came; those from `addPoll` are not in it.
    created << pollId;
    return withCode(200, {{kPollId, pollId}});
}

ScriptedReply PostFeedbackTestService::pollResults(const RecordedRequest &request) const
{
    QJsonObject body;
    QString signer;
    if (!signedBody(request, &body, &signer))
        return withCode(kSignatureRefused);
    // `constFind` looks without inserting, so asking for an unknown id does not create a poll.
    const auto poll = polls.constFind(body.value(kPollId).toString());
    if (poll == polls.constEnd())
        return withCode(kPollNotFound);
    // A set refusal goes before any counting, and the same check in `pollVote` goes before the
    // vote is recorded.
    if (poll->refusal)
        return withCode(poll->refusal);
    QJsonArray options;
    // Counts people, not choices. With other votes of 3 and 2 and one account that voted "1,2",
    // the options get 4 and 3, while the voters are 1 + 3 + 2 = 6.
    int voters = poll->votes.size();
    for (int i = 0; i < poll->options.size(); ++i) {
        const QString id = poll->options.at(i).first;
        // `value` gives 0 when `otherVotes` is shorter than the options, so a poll without other
        // votes needs no special case.
        int count = poll->otherVotes.value(i);
        voters += count;
        // Splitting compares whole ids; a plain text search would find option "1" in a vote for
        // "12".
        for (const QString &vote : poll->votes)
            count += vote.split(QLatin1Char(',')).contains(id) ? 1 : 0;
        options.append(QJsonObject{{kOptionId, id},
                                   {kText, poll->options.at(i).second},
                                   {QStringLiteral("VotesCount"), QString::number(count)}});
    }
    // The counts and the time are sent as strings. `UserVote` is the signer's stored answer as it
    // was sent, such as "1,2", and empty when the signer has not voted.
    const QJsonObject result{
        {QStringLiteral("LastUpdate"), QString::number(QDateTime::currentSecsSinceEpoch())},
        {kQuestion, poll->question},
        {QStringLiteral("TotalVotes"), QString::number(voters)},
        {kOptions, options},
        {QStringLiteral("UserVote"), poll->votes.value(signer)},
    };
    return withCode(200, {{QStringLiteral("PollResult"), result}});
}

// One vote per account and poll; it names options of the poll, each once, and only a
// poll of several answers takes more than one.
ScriptedReply PostFeedbackTestService::pollVote(const RecordedRequest &request)
{
    QJsonObject body;
    QString signer;
    if (!signedBody(request, &body, &signer))
        return withCode(kSignatureRefused);
    // The iterator points into the table, so the vote inserted at the end lands in the kept poll
    // and not in a copy.
    const auto poll = polls.find(body.value(kPollId).toString());
    if (poll == polls.end())
        return withCode(kPollNotFound);
    if (poll->refusal)
        return withCode(poll->refusal);
    // Checked before the answer is read: a second vote gets `kAlreadyVoted` even if its answer is
    // malformed, and the first vote stands.
    if (poll->votes.contains(signer))
        return withCode(kAlreadyVoted);
    // A missing answer reads as empty text, which splits into one empty id. Neither `createPoll`
    // nor `addPoll` gives an option such an id, so it is refused below as unknown.
    const QString answer = body.value(kVoteData).toObject().value(kQuestionAnswer).toString();
    const QStringList chosen = answer.split(QLatin1Char(','));
    QSet<QString> known;
    for (const auto &option : qAsConst(poll->options))
        known.insert(option.first);
    const bool named = std::all_of(chosen.cbegin(), chosen.cend(), [&known](const QString &id) { return known.contains(id); });
    // A set drops repeats, so a size that differs from the list's shows an option named twice:
    // "1,1" gives 1 against 2. "1,2" passes here only in a poll of several answers.
    if (!named || QSet<QString>(chosen.cbegin(), chosen.cend()).size() != chosen.size()
        || (chosen.size() > 1 && !poll->multipleChoice))
        return withCode(kInvalidVoteData);
    // Stored as the joined text, which `pollResults` splits for counting and returns unchanged to
    // the voter.
    poll->votes.insert(signer, answer);
    return withCode(200);
}

// The signature only admits the request: `liked` holds post ids without the account that liked
// them. Posts the request does not name keep their state, and a request without likes changes
// nothing and still gets 200.
ScriptedReply PostFeedbackTestService::sendLike(const RecordedRequest &request)
{
    QJsonObject body;
    if (!signedBody(request, &body))
        return withCode(kSignatureRefused);
    const QJsonObject likes = body.value(kMessageLikes).toObject();
    for (auto it = likes.constBegin(); it != likes.constEnd(); ++it) {
        // Only the string "1" sets a like; any other value, the number 1 included, removes it.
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
    QString signer;
    if (!signedBody(request, &body, &signer))
        return withCode(kSignatureRefused);
    // The two requests name their list under different keys, so a list under the other request's
    // key counts as missing and gets `kBadRequest`.
    const QJsonValue ids = body.value(store ? kVisitedMessageIds : kMessageIds);
    if (!ids.isArray())
        return withCode(kBadRequest);
    QJsonObject data;
    for (const QJsonValue &id : ids.toArray()) {
        const QString postId = id.toString();
        // The viewers of a post are a set, so an account that visits twice is in it once. The
        // signer goes in before this post's figures are put into the reply.
        if (store)
            viewers[postId].insert(signer);
        data.insert(postId, QJsonObject{{QStringLiteral("l"), likes(postId)}, {QStringLiteral("v"), views(postId)}});
    }
    return withCode(200, {{kMessagesData, data}});
}

// Builds one object out of all the tables, with the refusals and other votes that were set by hand
// among them. What is added here has to be read back in `restoreKeptState`, or it is lost at the
// next restore.
QJsonObject PostFeedbackTestService::keptState() const
{
    QJsonObject kept;
    for (auto it = polls.cbegin(); it != polls.cend(); ++it) {
        const Poll &poll = it.value();
        QJsonArray options;
        // Options are saved as [id, text] pairs in an array, because a JSON object would sort them
        // by key and lose the order that `otherVotes` counts by.
        for (const auto &option : poll.options)
            options.append(QJsonArray{option.first, option.second});
        QJsonObject votes;
        for (auto vote = poll.votes.cbegin(); vote != poll.votes.cend(); ++vote)
            votes.insert(vote.key(), vote.value());
        QJsonArray others;
        for (const int count : poll.otherVotes)
            others.append(count);
        kept.insert(it.key(), QJsonObject{{kKeptQuestion, poll.question},
                                          {kKeptOptions, options},
                                          {kKeptMultipleChoice, poll.multipleChoice},
                                          {kKeptCreator, poll.creator},
                                          {kKeptVotes, votes},
                                          {kKeptOtherVotes, others},
                                          {kKeptRefusal, poll.refusal}});
    }
    QJsonObject keptViewers;
    for (auto it = viewers.cbegin(); it != viewers.cend(); ++it)
        keptViewers.insert(it.key(), QJsonArray::fromStringList(QStringList(it.value().cbegin(), it.value().cend())));
    // `kKeptSeen` repeats the post ids of `viewers`; restoring reads it only when the state has no
    // viewers object.
    return QJsonObject{{kKeptPolls, kept},
                       {kKeptCreated, QJsonArray::fromStringList(created)},
                       {kKeptLiked, QJsonArray::fromStringList(QStringList(liked.cbegin(), liked.cend()))},
                       {kKeptSeen, QJsonArray::fromStringList(viewers.keys())},
                       {kKeptViewers, keptViewers}};
}

// Without a polls object it returns false before anything is touched, so the present tables stay.
// Otherwise it replaces all of them rather than merging, and a part that is missing from the state
// comes back empty.
bool PostFeedbackTestService::restoreKeptState(const QJsonObject &state)
{
    if (!state.value(kKeptPolls).isObject())
        return false;
    QHash<QString, Poll> restored;
    const QJsonObject kept = state.value(kKeptPolls).toObject();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        // Fields missing from an entry fall back to empty text, false or 0, so an incomplete poll
        // is restored with gaps instead of failing the whole state.
        Poll poll;
        poll.question = entry.value(kKeptQuestion).toString();
        for (const QJsonValue &option : entry.value(kKeptOptions).toArray())
            poll.options.append({option.toArray().at(0).toString(), option.toArray().at(1).toString()});
        poll.multipleChoice = entry.value(kKeptMultipleChoice).toBool();
        poll.creator = entry.value(kKeptCreator).toString();
        const QJsonObject votes = entry.value(kKeptVotes).toObject();
        for (auto vote = votes.constBegin(); vote != votes.constEnd(); ++vote)
            poll.votes.insert(vote.key(), vote.value().toString());
        for (const QJsonValue &count : entry.value(kKeptOtherVotes).toArray())
            poll.otherVotes.append(count.toInt());
        poll.refusal = entry.value(kKeptRefusal).toInt();
        restored.insert(it.key(), poll);
    }
    // The polls were gathered in a separate table, so those in use are swapped only once every
    // entry has been read.
    polls = restored;
    created.clear();
    for (const QJsonValue &id : state.value(kKeptCreated).toArray())
        created << id.toString();
    liked.clear();
    for (const QJsonValue &id : state.value(kKeptLiked).toArray())
        liked.insert(id.toString());
    viewers.clear();
    if (state.value(kKeptViewers).isObject()) {
        const QJsonObject kept = state.value(kKeptViewers).toObject();
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
            // The entry for a post is made by its first viewer, so a post saved with an empty list
            // gets none.
            for (const QJsonValue &viewer : it.value().toArray())
                viewers[it.key()].insert(viewer.toString());
        }
    } else {
        // Kept before the viewers were: one view each, by nobody known.
        for (const QJsonValue &id : state.value(kKeptSeen).toArray())
            viewers[id.toString()].insert(QString());
    }
    return true;
}
