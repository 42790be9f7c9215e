#pragma once

#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QString>

// One answer of a poll with the number of votes it has.
class PollResultOption
{
public:
    PollResultOption() = default;
    // Missing keys read empty, a missing or unreadable count as 0.
    explicit PollResultOption(const QJsonObject &json);

    QString optionId() const { return m_optionId; }
    QString text() const { return m_text; }
    int votesCount() const { return m_votesCount; }

private:
    QString m_optionId;
    QString m_text;
    int m_votesCount = 0;
};

// The results of one poll as the server reports them, with the user's own vote (empty
// when none is recorded). The poll id is the one the client asked about: the server's
// answer does not carry it. Value type handed from the poll manager to the poll widgets.
class PollResult
{
public:
    PollResult() = default;

    // Reads "LastUpdate", "Question", "TotalVotes", "Options" and "UserVote" in that order
    // and stops with false at the first that is missing ("Options" also when it is not an
    // array); the fields read before it keep their values. Counts and times may come as
    // decimal text or as whole JSON numbers; anything else reads as 0.
    bool fromJson(const QJsonObject &json);

    QString pollId() const { return m_pollId; }
    void setPollId(const QString &pollId) { m_pollId = pollId; }
    int lastUpdate() const { return m_lastUpdate; }
    QString question() const { return m_question; }
    int totalVotes() const { return m_totalVotes; }
    // By option id, in text order of the ids.
    QMap<QString, PollResultOption> options() const { return m_options; }
    QString userVote() const { return m_userVote; }

private:
    QString m_pollId;
    int m_lastUpdate = 0;
    QString m_question;
    int m_totalVotes = 0;
    QMap<QString, PollResultOption> m_options;
    QString m_userVote;
};

Q_DECLARE_METATYPE(PollResult)
