#pragma once

#include "composer/ComposerTopBar.h"
#include "model/message/Message.h"

#include <QList>

class ElidedLabel;
class QLabel;

// The bar over the composer while messages wait to be forwarded into this chat: the word
// "Forward" over the one message's summary or the number of messages. It holds the list; the
// chat window shows it and forwards what it holds when the user sends. GUI thread.
class ForwardMessageWidget : public ComposerTopBar
{
    Q_OBJECT
public:
    explicit ForwardMessageWidget(QWidget *parent = nullptr);

    // Keeps the list; showing the bar is the chat window's.
    void setMessages(const QList<Message> &messages);
    QList<Message> messages() const { return m_messages; }
    // The summary line as it shows.
    QString summary() const;

signals:
    // The close button was clicked; the bar is already emptied and hidden.
    void closeClicked();

public slots:
    // Empties the list and the summary line, then hides the bar.
    void clearAndClose();

private:
    QLabel *m_title;
    ElidedLabel *m_summary;
    QList<Message> m_messages;
};
