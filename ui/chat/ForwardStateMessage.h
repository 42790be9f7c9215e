#pragma once

#include <QWidget>

class QLabel;

// The dimmed cover over a chat window while the user picks the conversation its selected
// messages go to: a centred "Choose chat recipient". It holds the keyboard while shown;
// Escape or a left click ends the forward state. Made once by its ChatWindow, a child kept
// over the window's whole rectangle; GUI thread.
class ForwardStateMessage : public QWidget
{
    Q_OBJECT
public:
    explicit ForwardStateMessage(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }

signals:
    void exitForwardState();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leave();

    QLabel *m_label;
};
