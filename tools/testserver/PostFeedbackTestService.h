#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class TestHttpServer;
class WebApiTestService;

// Polls, likes and views of channel posts as the test server plays them: polls a channel's
// poster creates (each under a fresh id, its definition checked as the client writes it),
// poll results with the asker's vote, one vote per poll and account, likes that count once
// per post, and views counted once per account that reported them. Counts and times travel as digit texts in
// poll results and as numbers in view counters. Requests must be signed by an account of
// the web-API service, the signer being the voter and the creator. Installs its routes on
// the server given; owned by the test.
class PostFeedbackTestService
{
public:
    static constexpr int kPollNotFound = 350;
    static constexpr int kInvalidPollData = 352;
    static constexpr int kAlreadyVoted = 353;
    static constexpr int kInvalidVoteData = 355;

    PostFeedbackTestService(TestHttpServer *server, const WebApiTestService *service);

    // A poll with one option per text, ids "1", "2", ... in order, whose votes may name
    // several options.
    void addPoll(const QString &pollId, const QString &question, const QStringList &options);
    // Other users' votes, one count per option in order; each is one voter.
    void setOtherVotes(const QString &pollId, const QList<int> &perOption);
    // From now on every vote and results request about the poll answers this result code.
    void setRefusal(const QString &pollId, int code);
    // The ids "Poll Create" gave out, in order.
    QStringList createdPolls() const { return created; }
    // A poll's question and option texts in order; empty for a poll it does not hold.
    QString question(const QString &pollId) const { return polls.value(pollId).question; }
    QStringList optionTexts(const QString &pollId) const;
    // The account that created the poll; empty for an added one.
    QString creator(const QString &pollId) const { return polls.value(pollId).creator; }
    // The option ids the account voted for, joined with ","; empty when it has not voted.
    QString voteOf(const QString &pollId, const QString &voter) const { return polls.value(pollId).votes.value(voter); }
    int likes(const QString &postId) const { return liked.contains(postId) ? 1 : 0; }
    int views(const QString &postId) const { return int(viewers.value(postId).size()); }

    // What the service holds (polls with their votes, likes, views) as JSON, and the service
    // made to hold what such JSON names (in place of what it held); false, holding nothing
    // new, for JSON it cannot read.
    QJsonObject keptState() const;
    bool restoreKeptState(const QJsonObject &state);

private:
    struct Poll {
        QString question;
        // (id, text) in order.
        QList<QPair<QString, QString>> options;
        // A vote may name several options.
        bool multipleChoice = false;
        QString creator;
        // Voter's account -> the ids chosen, joined with ",".
        QHash<QString, QString> votes;
        QList<int> otherVotes;
        int refusal = 0;
    };

    ScriptedReply createPoll(const RecordedRequest &request);
    ScriptedReply pollResults(const RecordedRequest &request) const;
    ScriptedReply pollVote(const RecordedRequest &request);
    ScriptedReply sendLike(const RecordedRequest &request);
    ScriptedReply visits(const RecordedRequest &request, bool store);
    // The body and its signer when it is signed, else false.
    bool signedBody(const RecordedRequest &request, QJsonObject *body, QString *signer = nullptr) const;

    const WebApiTestService *service;
    QHash<QString, Poll> polls;
    QStringList created;
    QSet<QString> liked;
    // Who reported each post seen, by post id.
    QHash<QString, QSet<QString>> viewers;
};
