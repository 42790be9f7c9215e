#pragma once

#include <QPoint>
#include <QWidget>

// The content of a chat window's scroll area: the day containers are laid out on it. It
// reports file drags so that the window can offer to send them; drops are allowed only where
// the window lets the user post. One per chat window; GUI thread.
class MessageBoard : public QWidget
{
    Q_OBJECT
public:
    explicit MessageBoard(QWidget *parent = nullptr);

signals:
    void mouseMove(QPoint first_point, QPoint second_point);
    void mouseRelease();
    void dragEnter();
    void messageSelected(int num);

public slots:
    void deselectAllMessage();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
};
