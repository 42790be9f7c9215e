/*
 * Turns calls from the poll widgets into web API requests, sent through the `start` signal, and
 * turns the answers into signals, toasts and stored votes. Results requests and votes each wait in
 * their own list, whose first entry stands for the request that is out. `result` receives the
 * outcome code first: a failure moves the list on at once, while a success leaves the entry in
 * place for `processReply`, which still needs its poll id. These lists have no lock and belong to
 * the manager's own thread; only the UI setting and the instance pointer are guarded.
 */
#include "managers/polls/PollManager.h"

#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"

#include <QJsonArray>
#include <QMutexLocker>
#include <QThread>

namespace {

const QString kDatabaseName = QStringLiteral("pollManagerDB_");
const QString kPollResult = QStringLiteral("PollResult");
const QString kQuestionAnswer = QStringLiteral("QuestionAnswer");
const QString kQuestionComment = QStringLiteral("QuestionComment");

const char kVoteSubmittedToast[] = "_voteSubmitted";

struct PollToast {
    int code;
    const char *key;
};

const PollToast kPollToasts[] = {
    {ApiResultCode::PollNotFound, "_pollNotFound"},
    {ApiResultCode::PollDisabled, "_pollDisabled"},
    {ApiResultCode::InvalidPollData, "_invalidPollData"},
    {ApiResultCode::AlreadyVoted, "_alreadyVoted"},
    {ApiResultCode::NotAllowedToVote, "_notAllowedToVote"},
    {ApiResultCode::InvalidVoteData, "_invalidVoteData"},
    {ApiResultCode::PollResultDisabled, "_resultDisabled"},
};

// Gives null for a code outside the table, and `result` then shows no toast.
const char *pollToast(int code)
{
    for (const PollToast &toast : kPollToasts) {
        if (toast.code == code)
            return toast.key;
    }
    return nullptr;
}

QMutex s_instanceLock;
PollManager *s_instance = nullptr;

} // namespace

PollManager *PollManager::instance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!s_instance)
        s_instance = new PollManager;
    return s_instance;
}

void PollManager::deleteInstance()
{
    // The lock is held through the destructor, so nothing run from there may call `instance`, as
    // the mutex is not recursive.
    QMutexLocker locker(&s_instanceLock);
    delete s_instance;
    s_instance = nullptr;
}

PollManager::PollManager()
    : AbstractManager(nullptr)
{
    m_database.setDBName(kDatabaseName, true);
}

void PollManager::setUISetting(const UISetting &setting)
{
    QMutexLocker locker(&m_lock);
    m_uiSetting = setting;
}

UISetting PollManager::uiSetting() const
{
    QMutexLocker locker(&m_lock);
    return m_uiSetting;
}

// Also works on a request that `learnVote` already has waiting or out: `askResults` adds nothing
// then, but with the quiet mark gone a refusal of that request shows its toast.
void PollManager::getResults(const QString &pollId)
{
    // Asked for by the user now: a refusal is told.
    m_quietPolls.remove(pollId);
    askResults(pollId);
}

void PollManager::learnVote(const QString &pollId)
{
    if (pollId.isEmpty() || m_votesAsked.contains(pollId))
        return;
    m_votesAsked.insert(pollId);
    // The user already asked for this poll, and that answer brings the vote too. Marking it quiet
    // here would hide a refusal the user should see.
    if (m_resultPolls.contains(pollId))
        return;
    m_quietPolls.insert(pollId);
    askResults(pollId);
}

void PollManager::askResults(const QString &pollId)
{
    if (pollId.isEmpty() || m_resultPolls.contains(pollId))
        return;
    m_resultPolls.append(pollId);
    // A size of one means nothing was out before. With A and then B asked for, A is sent at once
    // and B only when `finishResultsRequest` has taken A off.
    if (m_resultPolls.size() == 1)
        sendResultsRequest();
}

void PollManager::sendResultsRequest()
{
    if (!m_resultPolls.isEmpty())
        emit start(ApiProcedure::PollResults, {{ApiKeys::PollID, m_resultPolls.first()}});
}

void PollManager::finishResultsRequest()
{
    if (m_resultPolls.isEmpty())
        return;
    // The quiet mark goes with its request, so it cannot silence a later one for the same poll.
    // Afterwards the first entry is the next poll: callers must read the id or the mark before
    // calling this.
    m_quietPolls.remove(m_resultPolls.takeFirst());
    sendResultsRequest();
}

void PollManager::submitVote(const QString &pollId, const QString &answer, const QString &comment)
{
    m_lastUserVote = answer;
    // Unlike results requests, votes are not checked for duplicates: two for the same poll are
    // both sent, in order.
    m_votes.append({pollId, answer, comment});
    if (m_votes.size() == 1)
        sendVote();
}

void PollManager::sendVote()
{
    if (m_votes.isEmpty())
        return;
    const PendingVote &vote = m_votes.first();
    const QJsonObject voteData{{kQuestionAnswer, vote.answer}, {kQuestionComment, vote.comment}};
    emit start(ApiProcedure::PollVote, {{ApiKeys::PollID, vote.pollId}, {ApiKeys::VoteData, voteData}});
}

void PollManager::finishVote()
{
    if (m_votes.isEmpty())
        return;
    m_votes.removeFirst();
    sendVote();
}

void PollManager::getViewResultToken(const QString &pollId)
{
    // Goes out without waiting in a list. `processReply` ignores the reply, so here only a failure
    // code with a toast of its own shows.
    emit start(ApiProcedure::PollViewResultsToken, {{ApiKeys::PollID, pollId}});
}

void PollManager::changePollStatus(const QString &pollId, const QString &newPollStatus,
                                   const QString &newViewResultStatus)
{
    emit start(ApiProcedure::PollChangeStatus, {{ApiKeys::PollID, pollId},
                                                {ApiKeys::NewPollStatus, newPollStatus},
                                                {ApiKeys::NewViewResultStatus, newViewResultStatus}});
}

void PollManager::createPoll(const PollData &data, bool resultsVisible)
{
    emit start(ApiProcedure::PollCreate,
               {{ApiKeys::PollViewResultStatus, resultsVisible ? QStringLiteral("1") : QStringLiteral("0")},
                {ApiKeys::PollData, data.toJson()}});
}

void PollManager::storeVote(const QString &pollId, const QString &vote)
{
    if (pollId.isEmpty())
        return;
    // After a logout the database is gone; the next session's votes open it anew.
    if (!m_database.isOpened())
        m_database.setDBName(kDatabaseName, true);
    m_database.putString(pollId, vote);
}

bool PollManager::storedValue(const QString &pollId, QString &vote) const
{
    return !pollId.isEmpty() && m_database.getString(pollId, vote);
}

bool PollManager::readsReplyOf(ApiProcedure::Type procedure)
{
    // Must name the same procedures that `processReply` handles.
    return procedure == ApiProcedure::PollVote || procedure == ApiProcedure::PollResults;
}

void PollManager::processReply(ApiProcedure::Type pro, QJsonObject reply)
{
    if (pro == ApiProcedure::PollVote) {
        if (m_votes.isEmpty()) {
            emit voteSubmitted(QString(), m_lastUserVote);
            return;
        }
        const PendingVote vote = m_votes.first();
        // Emitted while the entry is still first, so a vote submitted from a directly connected
        // slot queues behind it and is sent by `finishVote`.
        emit voteSubmitted(vote.pollId, vote.answer);
        finishVote();
        return;
    }
    if (pro != ApiProcedure::PollResults)
        return;
    const QString pollId = m_resultPolls.isEmpty() ? QString() : m_resultPolls.first();
    // Moves on before the reply is checked, so that a malformed answer cannot hold up the polls
    // behind it.
    finishResultsRequest();
    if (pollId.isEmpty()) {
        ApiTrace::refused(pro, QStringLiteral("an answer for no poll asked about"));
        return;
    }
    if (!reply.value(kPollResult).isObject()) {
        ApiTrace::missingKey(pro, kPollResult);
        return;
    }
    PollResult pollResult;
    if (!pollResult.fromJson(reply.value(kPollResult).toObject())) {
        ApiTrace::rejectedRecord(pro, "PollResult");
        return;
    }
    pollResult.setPollId(pollId);
    // A reply without a vote leaves the stored one untouched.
    if (!pollResult.userVote().isEmpty()) {
        storeVote(pollId, pollResult.userVote());
        emit voteSubmitted(pollId, pollResult.userVote());
    }
    emit resultsReady(pollResult);
}

void PollManager::result(ApiProcedure::Type pro, int outcome)
{
    if (outcome == ApiResultCode::Success) {
        // The reply follows; the vote is stored first, so the widgets read it back.
        if (pro == ApiProcedure::PollVote) {
            emit showToastMessage(kVoteSubmittedToast);
            if (!m_votes.isEmpty())
                storeVote(m_votes.first().pollId, m_votes.first().answer);
        }
        return;
    }
    // Worked out before `finishResultsRequest` below, which drops the mark and changes the first
    // entry.
    const bool quiet = pro == ApiProcedure::PollResults && !m_resultPolls.isEmpty()
                       && m_quietPolls.contains(m_resultPolls.first());
    if (const char *toast = pollToast(outcome); toast && !quiet)
        emit showToastMessage(toast);
    // A failed request gets no reply: the next waiting one may go.
    if (pro == ApiProcedure::PollVote)
        finishVote();
    else if (pro == ApiProcedure::PollResults)
        finishResultsRequest();
}

void PollManager::clearRequests()
{
    m_resultPolls.clear();
    m_quietPolls.clear();
    // Lets `learnVote` ask about the same polls again in the next session.
    m_votesAsked.clear();
    m_votes.clear();
}

void PollManager::knockStart()
{
    removeAllDbs();
    emit knockFinished();
}

void PollManager::removeAllDbs()
{
    if (QThread::currentThread() != thread()) {
        // Called from another thread, it queues itself to the manager's thread and returns before
        // anything is removed; the second pass gets beyond this check.
        QMetaObject::invokeMethod(this, &PollManager::removeAllDbs, Qt::QueuedConnection);
        return;
    }
    clearRequests();
    m_database.remove();
}
