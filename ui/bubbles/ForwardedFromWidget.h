#pragma once

#include "model/command/Command.h"
#include "model/message/ForwardInfo.h"

#include <QVariant>
#include <QWidget>

class DoubleStateLabel;
class FlatButtonWithEmoji;
class QFrame;

// The header of a forwarded message inside its bubble: a coloured bar, "Forwarded from" and
// a button with the origin's name (plain text), which opens the origin: a user's chat, a
// channel's preview or a bot. Owned by its bubble; GUI thread.
class ForwardedFromWidget : public QWidget
{
    Q_OBJECT
public:
    ForwardedFromWidget(bool own, QWidget *parent = nullptr);

    // Keeps the origin and shows its name (empty for a kind without one).
    void setForwardInfo(const ForwardInfo &detail);
    ForwardInfo forwardInfo() const { return m_detail; }

    QString originName() const;
    DoubleStateLabel *label() const { return m_label; }
    FlatButtonWithEmoji *nameButton() const { return m_nameButton; }
    QFrame *bar() const { return m_bar; }

signals:
    void command(Command command, QVariant request);

public slots:
    void nameButtonClicked();

private:
    // The name button asks for the name's whole line, within the widest bubble.
    void keepNameOnOneLine();

    ForwardInfo m_detail;
    DoubleStateLabel *m_label;
    FlatButtonWithEmoji *m_nameButton;
    QFrame *m_bar;
};
