#pragma once

#include <QFrame>

class QLabel;
class WaitingSpinnerWidget;

// The rounded pill with a spinner and the word for loading that the chat view shows while it
// waits for a page of messages; visible only between start() and stop(). Owned by its parent;
// GUI thread.
class LoadingSign : public QFrame
{
    Q_OBJECT
public:
    explicit LoadingSign(QWidget *parent);

    void start();
    void stop();
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    QLabel *label() const { return m_label; }

public slots:
    void updateSpinnerColor();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WaitingSpinnerWidget *m_spinner;
    QLabel *m_label;
};
