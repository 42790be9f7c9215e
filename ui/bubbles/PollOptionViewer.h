#pragma once

#include <QLine>
#include <QRect>
#include <QString>
#include <QWidget>

class FlatTextArea;
class QLabel;
class QtMaterialHoverStateMachine;

// One option of a poll's results: its text, its number of voters and a bar of its share
// that grows each time the row is shown. A child of the results popup; GUI thread.
class PollOptionViewer : public QWidget
{
    Q_OBJECT

public:
    // percent is held within 0..100, so the bar never leaves its track.
    PollOptionViewer(const QString &text, int percent, int votes, QWidget *parent);

    QSize sizeHint() const override;

    QString optionText() const { return m_optionText; }
    int percent() const { return m_percent; }
    int votes() const { return m_votes; }
    QString countText() const;
    // The share as drawn now: it counts up with the growing bar.
    QString percentText() const;
    // The bar's length now, 0 until the growth passes its first third.
    int barLength() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static int labelRoom();
    double progress() const;
    void placeTrack();

    QtMaterialHoverStateMachine *m_growth = nullptr;
    FlatTextArea *m_textArea = nullptr;
    QLabel *m_countLabel = nullptr;
    QString m_optionText;
    QRect m_barRect{0, 0, -1, -1};
    QLine m_shadowLine;
    QLine m_viewLine;
    int m_trackLength = 0;
    int m_percent = 0;
    int m_votes = 0;
    int m_barHeight = 0;
};
