#pragma once

#include "kit/AbstractPopUp.h"

#include <QVector>

class CustomScrollArea;
class FlatTextArea;
class PollOptionViewer;
class PollResult;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// The results of one poll over the dimmed window: the question, a growing share bar per
// option and the number of voters. Built by the poll body for each answer, with the body as
// parent; GUI thread.
class PollResultWidget : public AbstractPopUp
{
    Q_OBJECT

public:
    explicit PollResultWidget(QWidget *parent);

    // Texts from the poll show as plain text; options in the text order of their ids.
    void setResult(const PollResult &result);

    // votes out of totalVotes in whole percent, truncated; 0 when nobody voted.
    static int share(int votes, int totalVotes);

    QString question() const;
    QString totalText() const;
    const QVector<PollOptionViewer *> &viewers() const { return m_viewers; }

public slots:
    void confirmClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_mainLayout = nullptr;
    QLabel *m_titleLabel = nullptr;
    FlatTextArea *m_questionArea = nullptr;
    CustomScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QVector<PollOptionViewer *> m_viewers;
    QLabel *m_totalCaption = nullptr;
    QLabel *m_totalLabel = nullptr;
    QtMaterialFlatButton *m_confirmButton = nullptr;
};
