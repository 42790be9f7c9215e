#pragma once

#include "composer/ComposerTopBar.h"
#include "model/message/Message.h"

#include <QString>

class ElidedLabel;
class FlatTextArea;

// The bar over the composer while the user answers a message: the sender's name over a one-line
// summary of the message. It only holds the message; the chat window fills, shows and hides it
// and reads the id back when it sends. GUI thread.
class ReplyMessageWidget : public ComposerTopBar
{
    Q_OBJECT
public:
    explicit ReplyMessageWidget(QWidget *parent = nullptr);

    void setMessage(const Message &message, const QString &messageId);
    void setSenderName(const QString &name);
    QString messageId() const { return m_messageId; }
    Message message() const { return m_message; }
    // Hides the bar, then forgets the message, its id and both lines.
    void clearAndClose();

    // The lines as they show, for the chat window's checks and the tests.
    QString senderName() const;
    QString summary() const;

signals:
    void closed();

private:
    FlatTextArea *m_name;
    ElidedLabel *m_summary;
    Message m_message;
    QString m_messageId;
};
