#pragma once

#include "unused/PrototypeWidget.h"

class QLabel;

// A conversation-list row prototype: avatar, name, last message, unread-count bubble and a
// delivered tick, all sample values; 80 pixels high and at least 256 wide. Emits `Clicked`
// on any mouse press. No screen creates it. GUI thread.
class UserEntity : public PrototypeWidget
{
    Q_OBJECT

public:
    static constexpr int FixedHeight = 80;
    static constexpr int MinimumWidth = 256;
    static constexpr int AvatarSide = 60;
    static constexpr int BubbleSide = 24;

    explicit UserEntity(QWidget *parent = nullptr);

    // The parts of the row, for those who look at its layout.
    QLabel *avatar() const { return m_avatar; }
    QLabel *name() const { return m_name; }
    QLabel *lastMessage() const { return m_lastMessage; }
    QLabel *unreadBubble() const { return m_unread; }
    QLabel *tick() const { return m_tick; }

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void layoutChildren() override;

private:
    QLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_lastMessage = nullptr;
    QLabel *m_unread = nullptr;
    QLabel *m_tick = nullptr;
};
