#pragma once

#include "unused/PrototypeWidget.h"

class QLabel;

// A chat-header prototype's user part: an avatar with a name line and a member-count line
// beside it, 80 pixels high and at most 100 pixels wider than its longer text. Created
// only by `HeaderContent`; shows the sample content it is given. GUI thread.
class HeaderUser : public PrototypeWidget
{
    Q_OBJECT

public:
    static constexpr int FixedHeight = 80;
    static constexpr int TextAllowance = 100;
    static constexpr int AvatarSide = 60;

    explicit HeaderUser(QWidget *parent = nullptr);

    void setSample(const QString &name, const QString &members);
    QString name() const;
    QString members() const;

protected:
    void layoutChildren() override;

private:
    QLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_members = nullptr;
};
