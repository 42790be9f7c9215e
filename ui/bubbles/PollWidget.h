#pragma once

#include "model/message/PollData.h"
#include "model/message/PollResult.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class PollOptionWidget;
class QHBoxLayout;
class QTextDocument;
class QTextEdit;
class QVBoxLayout;
class QtMaterialFlatButton;

// The body of a poll message: the question, one row per option and the vote and results
// buttons. It votes and asks for results through the poll manager directly and shows the
// results of its own poll in a popup. A child of its bubble; GUI thread.
class PollWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PollWidget(QWidget *parent = nullptr);

    // Builds the body once; byUser is true for a poll the user sent.
    void setPoll(const PollData &poll, bool byUser);

    PollData pollData() const { return m_pollData; }
    QString questionText() const;
    const QList<PollOptionWidget *> &optionWidgets() const { return m_optionWidgets; }
    QtMaterialFlatButton *voteButton() const { return m_voteButton; }
    QtMaterialFlatButton *resultsButton() const { return m_resultsButton; }

public slots:
    // Unchecks every other radio row; check boxes keep their state.
    void onOptionSelected(QString optionId);
    void submitVote();
    void getResults();
    // Marks the user's choices and closes the poll, for this poll's id only.
    void voteSubmitted(QString pollId, QString userVote);
    // Opens the popup for an answer about this poll; answers about others are not ours.
    void resultsReady(PollResult results);

private:
    void setByUser(bool byUser);
    void buildOptions();
    void addOption(const PollOption &option);
    void buildButtonRow();
    QStringList selectedOptionIds() const;

    QTextEdit *m_questionView = nullptr;
    QTextDocument *m_questionDoc = nullptr;
    PollData m_pollData;
    QVBoxLayout *m_mainLayout = nullptr;
    QList<PollOptionWidget *> m_optionWidgets;
    QHBoxLayout *m_buttonRow = nullptr;
    QtMaterialFlatButton *m_voteButton = nullptr;
    QtMaterialFlatButton *m_resultsButton = nullptr;
};
