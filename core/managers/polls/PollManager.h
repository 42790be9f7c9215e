#pragma once

#include "managers/AbstractManager.h"
#include "model/conversation/UISetting.h"
#include "model/message/PollData.h"
#include "model/message/PollResult.h"
#include "runtime/DataBase.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QStringList>

// The process-wide poll manager: fetches poll results, submits the user's votes, keeps
// each poll's vote in "pollManagerDB_" and reports outcomes as toasts. Created on first
// use without parent and lives on that thread (the GUI thread asks first, and the poll
// widgets call it directly); its requests and the web API's answers cross to and from the
// core thread queued. The session values the core thread hands over sit behind a lock.
class PollManager : public AbstractManager
{
    Q_OBJECT

public:
    static PollManager *instance();
    // Destroys the instance; the next `instance` creates a new one.
    static void deleteInstance();

    // Keeps the user name, hash method and token for its own requests.
    void setUISetting(const UISetting &setting);
    UISetting uiSetting() const;

    // Asks for the results of a poll; one request is out at a time, so that each answer
    // (which names no poll) is reported with the poll it was asked for. A poll already
    // waiting is not asked for twice.
    void getResults(const QString &pollId);
    // A poll shown with no vote stored (after a new sign-in, or voted on another device):
    // the server is asked once a run what the user voted, by the results request, and a
    // refusal shows no toast, as the user asked for nothing.
    void learnVote(const QString &pollId);
    // Votes go out one at a time in the order given, each stored under its own poll once
    // the server took it. `answer` is the chosen option ids joined with ",".
    void submitVote(const QString &pollId, const QString &answer, const QString &comment);
    void getViewResultToken(const QString &pollId);
    void changePollStatus(const QString &pollId, const QString &newPollStatus, const QString &newViewResultStatus);
    void createPoll(const PollData &data, bool resultsVisible);

    // Whether `processReply` reads the replies of `procedure`: the others need not reach it.
    static bool readsReplyOf(ApiProcedure::Type procedure);

    void storeVote(const QString &pollId, const QString &vote);
    // The vote stored for the poll; false when there is none.
    bool storedValue(const QString &pollId, QString &vote) const;

signals:
    void voteSubmitted(QString lastVoted, QString lastUserVote);
    void resultsReady(PollResult result);
    // `ch` is the translation key of the toast text.
    void showToastMessage(const char *ch);

public slots:
    void processReply(ApiProcedure::Type pro, QJsonObject reply) override;
    void result(ApiProcedure::Type pro, int outcome) override;
    // Drops the waiting requests and the stored votes, then reports its part done.
    void knockStart() override;
    // Logout: may be called from the core thread; the removal itself runs on the
    // manager's own thread, so no poll widget reads the database while it goes.
    void removeAllDbs() override;

private:
    PollManager();

    struct PendingVote {
        QString pollId;
        QString answer;
        QString comment;
    };

    void askResults(const QString &pollId);
    void sendResultsRequest();
    void finishResultsRequest();
    void sendVote();
    void finishVote();
    void clearRequests();

    mutable QMutex m_lock;
    UISetting m_uiSetting;

    // The first of each is the request that is out.
    QStringList m_resultPolls;
    // The polls asked about for the user's vote alone, while their request waits or is out.
    QSet<QString> m_quietPolls;
    // The polls whose vote was asked for in this run.
    QSet<QString> m_votesAsked;
    QList<PendingVote> m_votes;
    QString m_lastUserVote;
    DataBase m_database;
};
