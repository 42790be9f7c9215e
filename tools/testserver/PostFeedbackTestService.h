#pragma once

#include "testserver/TestHttpTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TestHttpServer;
class WebApiTestService;

// Polls, likes and views of channel posts as the test server plays them for the signed-in
// user: poll results with the user's vote, one vote per poll, likes that count once per
// post, and views counted once when reported. Counts and times travel as digit texts in
// poll results and as numbers in view counters. Requests must be signed for the web-API
// service's user. Installs its routes on the server given; owned by the test.
class PostFeedbackTestService
{
public:
    static constexpr int kPollNotFound = 350;
    static constexpr int kAlreadyVoted = 353;

    PostFeedbackTestService(TestHttpServer *server, const WebApiTestService *service);

    // A poll with one option per text, ids "1", "2", ... in order.
    void addPoll(const QString &pollId, const QString &question, const QStringList &options);
    // Other users' votes, one count per option in order; each is one voter.
    void setOtherVotes(const QString &pollId, const QList<int> &perOption);
    // From now on every vote and results request about the poll answers this result code.
    void setRefusal(const QString &pollId, int code);
    int likes(const QString &postId) const { return liked.contains(postId) ? 1 : 0; }
    int views(const QString &postId) const { return seen.contains(postId) ? 1 : 0; }

private:
    struct Poll {
        QString question;
        QStringList options;
        QString userVote;
        QList<int> otherVotes;
        int refusal = 0;
    };

    ScriptedReply pollResults(const RecordedRequest &request) const;
    ScriptedReply pollVote(const RecordedRequest &request);
    ScriptedReply sendLike(const RecordedRequest &request);
    ScriptedReply visits(const RecordedRequest &request, bool store);
    // The body when it is signed, else nothing.
    bool signedBody(const RecordedRequest &request, QJsonObject *body) const;

    const WebApiTestService *service;
    QHash<QString, Poll> polls;
    QSet<QString> liked;
    QSet<QString> seen;
};
