#pragma once

#include <QWidget>

class AvatarViewer;
class NotificationEntry;
class QLabel;

// The card of the in-app notification layer: a frameless, always-on-top, right-to-left
// 250 x 70 card with the sender's avatar, a heading and a text, both shown as plain text
// whatever a peer put in them. Owned by `NotificationManager`; GUI thread.
class NotificationWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CardWidth = 250;
    static constexpr int CardHeight = 70;
    static constexpr int AvatarSide = 50;

    explicit NotificationWidget(QWidget *parent = nullptr);

    void showEntry(const NotificationEntry &entry);

    AvatarViewer *avatar() const { return m_avatar; }
    QLabel *heading() const { return m_heading; }
    QLabel *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarViewer *m_avatar = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_body = nullptr;
};
